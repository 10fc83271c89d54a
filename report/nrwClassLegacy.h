#pragma once
// What the two readers of legacy report files share (nrwClassLegacy.cpp, the sectioned format,
// and nrwClassLegacyBlock.cpp, the block format): field splitting, checked conversions, scaling
// from the file's resolution, the data model's table names and the joins of the first selection.
// Every conversion that fails raises, so a reader ends cleanly on the first bad value.
#include <QString>
#include <functional>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Graphics.h"
#include "report/nrwClass.h"

class TnpqModel;
class TnpqQuery;

namespace nrwClass {
// The type and mode of a legacy section code 0..6; False (outputs untouched) for any other code.
bool LegacySectionKind(Integer iCode, TnpqSectionType& eType, TnpqSectionMode& eMode);
}  // namespace nrwClass

namespace nrwLegacy {

// Fields that each end in a separator: Next gives the text before the next separator and moves
// past it; with no separator left it gives an empty text and the rest stays as it was.
class TFieldReader {
public:
    TFieldReader(const QString& Text, QChar Separator) : FText(Text), FSeparator(Separator) {}
    QString Next();
    // A separator is left, so Next would read a field that ends in one.
    bool HasNext() const { return FText.indexOf(FSeparator, FPosition) >= 0; }
    // What follows the last separator read.
    QString Rest() const { return FText.mid(FPosition); }

private:
    QString FText;
    QChar FSeparator;
    qsizetype FPosition = 0;
};

// Key and value of a "key=value" line: the key before the first "=" (empty without one), the
// value after it (the whole line without one).
void SplitKey(const QString& Line, QString& Key, QString& Value);

// Texts of the file quoted in messages are cut to this length.
inline constexpr qsizetype QuotedLength = 100;
// The platform's integer syntax (decimal, "$" hexadecimal); EConvertError naming the text.
Integer ToInteger(const QString& Text);
// Lengths of the files are inches: beyond this they are not read.
inline constexpr double DecimalLimit = 10000;
// With "." as decimal point whatever the locale; 0 for a blank text or one beyond DecimalLimit
// either way; EConvertError naming a text that is not a number (as ToInteger).
double ToDecimal(const QString& Text);
// A colour name ("clBlack") or an integer; EConvertError otherwise.
TColor ToColor(const QString& Text);
// EnpqError "Erro: O valor <v> não é válido para <What>" outside Low..High.
Integer CheckRange(Int64 Value, Int64 Low, Int64 High, const QString& What);

// The enumeration member of that ordinal; out of the enumeration the CheckRange error.
template <class E>
E ToOrdinal(Integer Value, const QString& What) {
    return static_cast<E>(CheckRange(Value, 0, EnumInfoOf(E{}).Max(), What));
}

// Value × screen resolution div Design (truncating) when the two differ. A design resolution of
// 0 or less raises before any division; a result outside Integer raises the CheckRange error.
Integer Scaled(Integer Value, Integer Design, const QString& What);
// Round(Inches × screen resolution), halves to even, as a section height.
Int64 InchesToScreen(double Inches);

// The name a table of the file takes: the alias of the data-model table of that name (when
// Model has one), else the name cut before its first ".DB" (ignoring case).
QString ModelTableName(TnpqModel* Model, const QString& Name);

// A pen as the files give it: mode and style are ordinals of the platform's lists, the style
// one of 0..8 (7 the user-defined pen, 8 the alternate one).
struct TPenSettings {
    TColor Color = clBlack;
    Integer Mode = pmCopy;
    Integer Style = psSolid;
    Integer Width = 1;
    // Mode and style within their lists (the CheckRange error otherwise).
    void Check() const;
    // The user-defined and the alternate pen have no style of their own here: they draw solid
    // and dotted.
    void ApplyTo(TPen* Pen) const;
};

// The file name an image item is made with: "<none>" for a blank one, which would ask for a
// file in the middle of the reading, and for anything there that is not a plain file (a device
// or a pipe would hold the reading up).
QString ImageFileName(const QString& FileName);

// Runs Read: True, or False after showing what it raised in the application's error box.
bool ShownFailure(const std::function<void()>& Read);

// The pair joins Left and Right in Query: the join between the two tables (either way) gets it,
// made with JoinType when there is none. On a join that runs the other way the pair is turned
// round (fields swapped, the operator mirrored), so it still links the right fields.
void AddJoinPair(TnpqQuery* Query, const QString& LeftTable, const QString& LeftField, TnpqJoinOper Oper,
                 const QString& RightTable, const QString& RightField, TnpqJoinType JoinType);

}  // namespace nrwLegacy
