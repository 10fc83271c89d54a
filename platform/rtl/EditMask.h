#pragma once
// The platform's edit masks, without a control: parsing a mask and laying values out by it. The
// masked edit (platform/widgets/MaskEdit.h) and the document masks of data/ share these rules.
//
// An edit mask has up to three fields separated by ";": the mask, the save flag ("0": the text
// leaves out the literals; anything else, or no field, keeps them) and the blank character that
// shows in unfilled positions ("_" by default). A ";" counts as a field separator only among the
// last four characters of the mask, as on the platform. Mask characters:
//   L letter, l optional letter, A letter or digit, a optional letter or digit, C any character,
//   c optional any character, 0 digit, 9 optional digit, # optional digit, blank, "+" or "-";
//   ":" and "/" the time and date separators of rtl::FormatSettings(); "\" makes the next
//   character a literal; "_" shows as a blank; any other character is a literal;
//   directives: ">" upper case and "<" lower case for the input that follows ("<>" ends both);
//   "!" anywhere: unfilled positions are taken from the start rather than the end.
//
//   rtl::FormatMaskText("999.999.999-99;1;_", "12345678901")   // "123.456.789-01"
#include <QString>
#include <vector>

// An edit mask taken apart: one entry per position of the edit text.
struct TEditMaskLayout {
    enum TCase : unsigned char { caNone, caUpper, caLower };
    struct TPosition {
        QChar Char;  // the literal shown, or the mask character of an input position
        bool Input = false;
        TCase Case = caNone;
    };
    std::vector<TPosition> Positions;
    bool Save = true;
    bool Reverse = false;
    QChar Blank = u'_';
};

namespace rtl {
// An empty mask gives no positions.
TEditMaskLayout ParseEditMask(const QString& EditMask);
// Value (without literals) laid out by EditMask, spaces in the unfilled positions; with a mask that
// saves literals, Value is taken to hold them already and only the missing ones are put in.
QString FormatMaskText(const QString& EditMask, const QString& Value);
// The save flag and the blank character of EditMask.
bool MaskGetMaskSave(const QString& EditMask);
QChar MaskGetMaskBlank(const QString& EditMask);

// FormatMaskText on a parsed mask (with positions), Blank in the unfilled positions.
QString FormatMaskLayout(const TEditMaskLayout& Layout, const QString& Value, QChar Blank);
// The platform's Text of an edit text shown with Layout: the input characters, trailing blanks
// dropped (leading with "!"), blanks read as " ", laid out again with the literals when the mask
// saves them.
QString MaskEditTextToText(const TEditMaskLayout& Layout, const QString& EditText);
}  // namespace rtl
