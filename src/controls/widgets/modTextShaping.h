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

// A box of any text the program puts in it: without shaping while its text
// comes out with the same glyphs at the same places either way, shaped
// otherwise, so that it shows what a plain box shows. The answer is kept
// per text (and worked out afresh for another font); an empty box stays as
// it is. Follows the box's text and font from now on.
void LayOutWithoutShapingWhereAlike(QLineEdit* box);

// Whether every pair of digits comes out with the same glyphs at the same
// places with and without shaping in this font (worked out once per font).
bool DigitsLayOutAlike(const QFont& font);

} // namespace modTextShaping
