#pragma once

// Text boxes whose text Qt lays out without shaping where the script needs
// none: setting their text anew is quicker then, but Latin text loses its
// ligatures and contextual kerning.

class QFont;
class QLineEdit;

namespace modTextShaping {

// The box's text laid out without shaping from now on.
void LayOutWithoutShaping(QLineEdit* box);

// A box of digits: without shaping while it holds ASCII digits only and its
// font sets digits alike either way, shaped otherwise, so that it shows what
// a plain box shows. Follows the box's text and font from now on.
void LayOutDigitsWithoutShaping(QLineEdit* box);

// Whether every pair of digits comes out with the same glyphs at the same
// places with and without shaping in this font (worked out once per font).
bool DigitsLayOutAlike(const QFont& font);

} // namespace modTextShaping
