#pragma once

// Border styles of the control library's frames.
enum ZqBorderStyles : int { bsNone = 0, bsRaisedLikeAButton = 1, bsFlat = 2, bsSunkLikeAPictureBox = 1001 };
