// Legacy report files of the older report tool (".rpt", read only): which reader a text goes to,
// the sectioned format ([SETTINGS] ... [LAYOUT]) and what both formats share.
#include <QFileInfo>
#include <array>
#include <cmath>

#include "platform/classes/StringList.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"
#include "query/npqClass/npqFiles.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqPage.h"
#include "query/npqClass/npqQuery.h"
#include "report/nrwClassLegacy.h"
#include "ui/nMessageDlg_U.h"

// ---- Shared helpers -------------------------------------------------------------------------------

namespace nrwClass {

// The code indexes two parallel tables, so 0 to 6 give report header, page header, group header,
// detail, group footer, report footer and page footer; code 4, for example, is npqGroup with
// npqFooter. Both tables must keep the same length and order. For any other code the result is
// False and eType and eMode stay as they were, which TSectionedReader::Section relies on to carry
// the last known kind forward.
bool LegacySectionKind(Integer iCode, TnpqSectionType& eType, TnpqSectionMode& eMode) {
    static constexpr std::array<TnpqSectionType, 7> Types{npqReport, npqPage, npqGroup, npqDetail,
                                                          npqGroup,  npqReport, npqPage};
    static constexpr std::array<TnpqSectionMode, 7> Modes{npqHeader, npqHeader, npqHeader, npqHeader,
                                                          npqFooter, npqFooter, npqFooter};
    if (iCode < 0 || iCode >= static_cast<Integer>(Types.size())) {
        return false;
    }
    eType = Types[static_cast<std::size_t>(iCode)];
    eMode = Modes[static_cast<std::size_t>(iCode)];
    return true;
}

}  // namespace nrwClass

namespace nrwLegacy {

// A field counts only when a separator follows it. From "a|b" the first call gives "a"; the second
// finds no separator, gives an empty string and leaves the position before "b", so Rest can still
// fetch it. An empty result therefore means either an empty field or the end of the terminated
// fields.
QString TFieldReader::Next() {
    const qsizetype End = FText.indexOf(FSeparator, FPosition);
    if (End < 0) {
        return {};
    }
    QString Field = FText.mid(FPosition, End - FPosition);
    FPosition = End + 1;
    return Field;
}

// Splits at the first equals sign, so "A=b=c" gives key "A" and value "b=c". A line without one
// becomes all value under an empty key.
void SplitKey(const QString& Line, QString& Key, QString& Value) {
    const qsizetype Equal = Line.indexOf(u'=');
    Key = Equal < 0 ? QString() : Line.left(Equal);
    Value = Equal < 0 ? Line : Line.mid(Equal + 1);
}

Integer ToInteger(const QString& Text) {
    Integer Value = 0;
    if (!rtl::TryStrToInt(Text, Value)) {
        // The offending text is quoted only up to QuotedLength characters, so a damaged file
        // cannot fill the message with a whole line.
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(Text.left(QuotedLength)));
    }
    return Value;
}

double ToDecimal(const QString& Text) {
    // Files hold decimals with a point whatever the user's regional settings are, so the format is
    // fixed here and built once on first use.
    static const TFormatSettings Point = [] {
        TFormatSettings S;
        S.DecimalSeparator = u'.';
        S.ThousandSeparator = u',';
        return S;
    }();
    if (Text.trimmed().isEmpty()) {
        return 0;
    }
    double Value = 0;
    if (!rtl::TryStrToFloat(Text, Value, Point) || !std::isfinite(Value)) {
        throw EConvertError(
            QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(Text.left(QuotedLength)));
    }
    // A finite number beyond DecimalLimit on either side becomes 0 without an error, as blank text
    // does; text that is no number, or not a finite one, throws instead.
    return std::abs(Value) <= DecimalLimit ? Value : 0;
}

TColor ToColor(const QString& Text) {
    Integer Color = 0;
    // A colour may be stored by name or as a number; the name is tried first, and what is no known
    // name must then convert as an integer.
    if (rtl::IdentToColor(Text, Color)) {
        return static_cast<TColor>(Color);
    }
    return static_cast<TColor>(ToInteger(Text));
}

// Both bounds are inclusive. The value comes in as 64 bits so that callers can compute without
// overflow and have the result checked before it is narrowed; High and Low must themselves fit an
// Integer.
Integer CheckRange(Int64 Value, Int64 Low, Int64 High, const QString& What) {
    if (Value < Low || Value > High) {
        throw EnpqError(QStringLiteral("Erro: O valor %1 não é válido para %2").arg(Value).arg(What));
    }
    return static_cast<Integer>(Value);
}

Integer Scaled(Integer Value, Integer Design, const QString& What) {
    // Refused before the division below, which a resolution of 0 would break.
    if (Design <= 0) {
        throw EnpqError(QStringLiteral("Erro: Resolução do arquivo inválida (PixelsPerInch = %1)").arg(Design));
    }
    const Integer Screen = rtl::Screen().PixelsPerInch();
    if (Design == Screen) {
        return Value;
    }
    // The product is taken in 64 bits and before the division, to keep precision and avoid
    // overflow. The division drops the fraction: 33 pixels designed at 120 per inch become 33 * 96
    // / 120 = 26 on a 96 per inch screen.
    return CheckRange(static_cast<Int64>(Value) * Screen / Design, INT32_MIN, INT32_MAX, What);
}

// The result stays 64 bits wide for the caller to add to and range-check; half an inch at 96
// pixels per inch is 48.
Int64 InchesToScreen(double Inches) {
    return rtl::Round(Inches * rtl::Screen().PixelsPerInch());
}

QString ModelTableName(TnpqModel* Model, const QString& Name) {
    if (Model != nullptr) {
        Integer Index = -1;
        {
            // The quiet lookup lives in its own block, so it covers the index search alone and has
            // ended before the table is read. A name the model does not know is an expected case
            // here, handled by the fallback below.
            TnpqQuietLookup Quiet(Model->ShowError);
            Index = Model->GetTableNameIndex(Name);
        }
        if (Index >= 0) {
            return Model->Tables(Index)->TableAlias();
        }
    }
    // Without a match in the model, the name is cut at the first ".DB" in either letter case: both
    // "CLIENTS.DB" and "clients.dbf" become the bare name.
    const qsizetype Db = Name.indexOf(QLatin1String(".DB"), 0, Qt::CaseInsensitive);
    return Db < 0 ? Name : Name.left(Db);
}

// Each call adds one pair of fields. Pairs between the same two tables gather in one join, so
// JoinType counts only for the call that creates the join; later pairs leave the existing type
// alone.
void AddJoinPair(TnpqQuery* Query, const QString& LeftTable, const QString& LeftField, TnpqJoinOper Oper,
                 const QString& RightTable, const QString& RightField, TnpqJoinType JoinType) {
    Integer Index = -1;
    {
        TnpqQuietLookup Quiet(Query->ShowError);
        Index = Query->GetJoinIndex(LeftTable, RightTable);
    }
    if (Index < 0) {
        Index = Query->AddJoin(LeftTable, JoinType, RightTable, 0, QString());
    }
    TnpqJoin* Join = Query->Joins(Index);
    // The join found may list the tables in the opposite order. If its left table is the one given
    // here, the pair goes in as it stands.
    if (npqNames::Same(Join->LeftTableAlias(), LeftTable)) {
        Join->AddField(LeftField, Oper, RightField);
        return;
    }
    // With the tables the other way round the fields swap sides, and the comparison must turn with
    // them: A.x less than B.y is the same condition as B.y greater than A.x. The table is indexed
    // by the operator's ordinal, so it must follow the order of TnpqJoinOper; equality and
    // inequality read the same from both sides.
    static constexpr std::array<TnpqJoinOper, 6> Mirror{npqJoinEqual, npqJoinLT, npqJoinLE,
                                                        npqJoinGT,    npqJoinGE, npqJoinNotEqual};
    Join->AddField(RightField, Mirror[static_cast<std::size_t>(Oper)], LeftField);
}

// To be called before ApplyTo, which casts Mode and Style without checking them. ReadPen does so
// before any item is created.
void TPenSettings::Check() const {
    CheckRange(Mode, 0, EnumInfoOf(TPenMode{}).Max(), QStringLiteral("PenMode"));
    CheckRange(Style, 0, 8, QStringLiteral("PenStyle"));
}

void TPenSettings::ApplyTo(TPen* Pen) const {
    Pen->SetColor(Color);
    Pen->SetMode(static_cast<TPenMode>(Mode));
    // Values up to psInsideFrame are taken as the style itself. Above that, 7 draws solid and the
    // rest dotted; after Check the rest can be no higher than 8.
    Pen->SetStyle(Style <= psInsideFrame ? static_cast<TPenStyle>(Style) : Style == 7 ? psSolid : psDot);
    Pen->SetWidth(Width);
}

QString ImageFileName(const QString& FileName) {
    if (npqUtil::IsBlank(FileName)) {
        return QStringLiteral("<none>");
    }
    const QFileInfo Info(FileName);
    // A path that exists but is no file, such as a folder, counts as no image. A path that does
    // not exist is kept, so the report still remembers the name of an image that is absent at the
    // moment.
    return Info.exists() && !Info.isFile() ? QStringLiteral("<none>") : FileName;
}

// Runs one reading and turns its exceptions into False. The order of the handlers matters: EAbort
// is a silent stop and has to be caught before the general Exception, which would show a message
// for it.
bool ShownFailure(const std::function<void()>& Read) {
    try {
        Read();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& E) {
        rtl::Application().ShowException(E);
    } catch (const std::exception& E) {
        rtl::Application().ShowException(Exception(QString::fromLocal8Bit(E.what())));
    }
    return false;
}

}  // namespace nrwLegacy

// ---- Which reader ---------------------------------------------------------------------------------

bool TnrwReport::OpenLegacyItems(const QString& sFileName) {
    // The block format is recognised by its first two lines together: the keyword at 17, bare or
    // in angle brackets, and then BEGIN with the keyword at 14. If either differs the sectioned
    // reader gets its turn, and that one also reports a file which is neither.
    const TStringList& Objects = nrwClass::ObjectKeywords();
    const QString& Magic = Objects.Strings(17);
    if (FileItems.Count() >= 2) {
        const QString& First = FileItems.Strings(0);
        if ((First == Magic || First == QLatin1Char('<') + Magic + QLatin1Char('>')) &&
            FileItems.Strings(1) == QLatin1String("BEGIN ") + Objects.Strings(14)) {
            return OpenBlockItems();
        }
    }
    // This reader gets the file name and loads the lines anew; it does not use FileItems.
    return OpenSectionedItems(sFileName);
}

// ---- Shared by both formats -----------------------------------------------------------------------

TnpqQuery* TnrwReport::LegacyQuery() {
    // While a scratch report is set, the tables, values, joins and filters being read go to its
    // first query and leave this report's own query alone.
    return FLegacyScratch != nullptr ? FLegacyScratch->GetQueries(0) : GetQueries(0);
}

// The text is a field that is skipped, the operator's number and up to five operands, each ended
// by a bar. Blank operands are dropped and the others closed up: "x|2|10||20|" gives operator 2
// and the condition "10|20|". A blank text means the row has no filter.
void TnrwReport::LoadFilterRow(Integer iValue, Integer iRow, const QString& sText) {
    if (npqUtil::IsBlank(sText)) {
        return;
    }
    nrwLegacy::TFieldReader Fields(sText, u'|');
    Fields.Next();
    const auto Oper = nrwLegacy::ToOrdinal<TnpqFilterOper>(nrwLegacy::ToInteger(Fields.Next()), QStringLiteral("operador"));
    QString Condition;
    for (int I = 0; I < 5; ++I) {
        const QString Operand = Fields.Next();
        if (!npqUtil::IsBlank(Operand)) {
            Condition += Operand + QLatin1Char('|');
        }
    }
    // A selection's filter column stands for the value of its alias, under an empty table alias.
    TnpqQuery* Query = LegacyQuery();
    // The index comes from the caller and is checked against the query in use. A value that is not
    // there leaves the row out without a message, though an operator that cannot be converted has
    // already thrown by then.
    if (iValue < 0 || iValue >= Query->ValueCount()) {
        return;
    }
    const TnpqQueryValue* Value = Query->Values(iValue);
    Query->Filter()->AddValueAndFilter(Value->Position(), QString(), Value->ValueAlias(), iRow, Oper, Condition,
                                       false, true);
}

// ---- The sectioned format -------------------------------------------------------------------------

namespace {

using nrwLegacy::TFieldReader;
using nrwLegacy::ToInteger;

// Paths, table names and aliases, join tables and fields and item names are held in 100 characters.
QString Cut(const QString& Text) {
    return Text.left(100);
}

// The file's lines in Windows-1252; False (after a message) when it cannot be read.
bool ReadLines(const QString& FileName, TStringList& Lines) {
    const std::unique_ptr<TFileStream> File = npqFiles::OpenExisting(FileName);
    if (File == nullptr) {
        return false;
    }
    return npqFiles::Shown(mtError, [&] {
        // The size is tested before reading, so an oversized file is never loaded into memory. The
        // exception is thrown inside Shown, which is given the error message type.
        if (File->Size() > npqDefinitionMaxBytes) {
            throw EnpqError(QStringLiteral("Erro: A definição passa de %1 bytes").arg(npqDefinitionMaxBytes));
        }
        Lines.SetText(rtl::codepage::Decode(npqFiles::ReadAll(*File)));
    });
}

// The table a [TABLES] path names: the file name of a drive path, else the text after the
// database alias of ":alias:table".
QString TableOfPath(const QString& Path) {
    // For "C:\DATA\CLIENTS.DB" the text after the last backslash or colon remains, here
    // "CLIENTS.DB". The size test comes first because the two characters after it are read
    // directly.
    if (Path.size() >= 3 && Path[1] == u':' && Path[2] == u'\\') {
        return Path.mid(std::max(Path.lastIndexOf(u'\\'), Path.lastIndexOf(u':')) + 1);
    }
    // The leading colon goes first, so that the next one found is the colon that closes the alias:
    // ":DATA:CLIENTS.DB" becomes "DATA:CLIENTS.DB" and then "CLIENTS.DB".
    const QString Rest = Path.mid(1);
    const qsizetype Colon = Rest.indexOf(u':');
    return Colon < 0 ? Rest : Rest.mid(Colon + 1);
}

// The result is the word's position plus one, cast to TnpqShow: "Group" gives ordinal 1 and "Hide"
// 7. The list must therefore keep the order of the enumeration. Other text, also in other letter
// case, gives npqShow.
TnpqShow ShowOfText(const QString& Text) {
    static const std::array<QLatin1String, 7> Words{QLatin1String("Group"), QLatin1String("Sum"),
                                                    QLatin1String("Count"), QLatin1String("Min"),
                                                    QLatin1String("Max"),   QLatin1String("Average"),
                                                    QLatin1String("Hide")};
    for (std::size_t I = 0; I < Words.size(); ++I) {
        if (Text == Words[I]) {
            return static_cast<TnpqShow>(I + 1);
        }
    }
    return npqShow;
}

// Text and number columns name their order differently, so both spellings map to one direction.
// The match is exact, which is why Filter first shortens values such as "A-Z Group".
TnpqSort SortOfText(const QString& Text) {
    if (Text == QLatin1String("A-Z") || Text == QLatin1String("1-9")) {
        return npqSortAscending;
    }
    if (Text == QLatin1String("Z-A") || Text == QLatin1String("9-1")) {
        return npqSortDescending;
    }
    return npqSortNone;
}

TAlignment AlignmentOfText(const QString& Text) {
    if (Text == QLatin1String("Right")) {
        return taRightJustify;
    }
    return Text == QLatin1String("Center") ? taCenter : taLeftJustify;
}

// One reading of a sectioned file.
class TSectionedReader {
public:
    TSectionedReader(TnrwReport& Report, const QString& Version) : R(Report), Version(Version) {}

    // Each of these methods takes one line of its part of the file. They must be called in file
    // order: Setting supplies the resolution and top margin that Section and Layout use, and Table
    // comes before the values and joins that name the tables.
    void Setting(const QString& Line);
    void Table(const QString& Line);
    void Filter(const QString& Line);
    void Link(const QString& Line);
    void Section(const QString& Line);
    void Layout(const QString& Line);

private:
    Integer Scaled(Integer Value, const QString& What) const { return nrwLegacy::Scaled(Value, Design, What); }

    TnrwReport& R;
    // Versions are compared as text, character by character. That orders them correctly as long as
    // the number before the point has one digit.
    const QString Version;
    // Starts at the screen's own resolution, so a file without a PixelsPerInch line is taken over
    // unscaled.
    Integer Design = rtl::Screen().PixelsPerInch();
    // True until one section has got as far as its height; that section alone receives the top
    // margin.
    bool FirstSection = true;
    // The kind of the last section line with a known code.
    bool HasKind = false;
    // Type and Mode mean nothing until HasKind is set; Section does not use their starting values.
    TnpqSectionType Type = npqReport;
    TnpqSectionMode Mode = npqHeader;
};

void TSectionedReader::Setting(const QString& Line) {
    QString Key;
    QString Value;
    nrwLegacy::SplitKey(Line, Key, Value);
    static const std::array<QLatin1String, 4> Grids{QLatin1String("Title"), QLatin1String("SubTitle"),
                                                    QLatin1String("Footer"), QLatin1String("BodyFont")};
    static const std::array<QLatin1String, 4> OldGrids{QLatin1String("FontTitle"), QLatin1String("FontSubTitle"),
                                                       QLatin1String("FontFooter"), QLatin1String("FontBody")};
    // The position plus one is the topic LoadGrid expects: title 1, subtitle 2, footer 3, body
    // font 4. The old key names are accepted in version 1.0 files only.
    for (std::size_t I = 0; I < Grids.size(); ++I) {
        if (Key == Grids[I] || (Key == OldGrids[I] && Version == QLatin1String("1.0"))) {
            R.LoadGrid(static_cast<Byte>(I + 1), Version, Value);
            return;
        }
    }
    TnpqPage* Page = R.Page();
    TnpqLabels* Labels = R.Labels();
    // The conversions are lambdas so that the value is converted only once its key is known.
    // Converting up front would throw on text values and on keys this reader ignores.
    const auto Decimal = [&] { return nrwLegacy::ToDecimal(Value); };
    const auto Count = [&] { return static_cast<Byte>(nrwLegacy::CheckRange(ToInteger(Value), 0, 255, Key)); };
    if (Key == QLatin1String("PixelsPerInch")) {
        // Not checked here: a resolution of zero or less is refused by Scaled when the first size
        // is converted.
        Design = ToInteger(Value);
    } else if (Key == QLatin1String("PageType")) {
        Page->SetPageSize(nrwLegacy::ToOrdinal<TnpqPageSize>(ToInteger(Value), Key));
    } else if (Key == QLatin1String("PageHeight")) {
        Page->SetPageHeight(Decimal());
    } else if (Key == QLatin1String("PageWidth")) {
        Page->SetPageWidth(Decimal());
    } else if (Key == QLatin1String("PageOrient")) {
        // The orientation is written either as a letter, P for 0 and L for 1, or directly as the
        // number.
        const Integer Orientation = Value == QLatin1String("P")   ? 0
                                    : Value == QLatin1String("L") ? 1
                                                                  : ToInteger(Value);
        Page->SetPageOrientation(nrwLegacy::ToOrdinal<TnpqPageOrientation>(Orientation, Key));
    } else if (Key == QLatin1String("PageTop")) {
        Page->SetMarginTop(Decimal());
    } else if (Key == QLatin1String("PageBottom")) {
        Page->SetMarginBottom(Decimal());
    } else if (Key == QLatin1String("PageLeft")) {
        Page->SetMarginLeft(Decimal());
    } else if (Key == QLatin1String("PageRight")) {
        Page->SetMarginRight(Decimal());
    } else if (Key == QLatin1String("LabelsActive")) {
        Labels->Active = ToInteger(Value) != 0;
    } else if (Key == QLatin1String("LabelsAcross")) {
        Labels->NumberAcross = Count();
    } else if (Key == QLatin1String("LabelsDown")) {
        Labels->NumberDown = Count();
    } else if (Key == QLatin1String("LabelsGapHorz")) {
        Labels->GutterAcross = Decimal();
    } else if (Key == QLatin1String("LabelsGapVert")) {
        Labels->GutterDown = Decimal();
    } else if (Key == QLatin1String("LabelsHeight")) {
        Labels->LabelHeight = Decimal();
    } else if (Key == QLatin1String("LabelsWidth")) {
        Labels->LabelWidth = Decimal();
    }
}

void TSectionedReader::Table(const QString& Line) {
    // Lines before version 2.5 do not end their last field with a separator, and TFieldReader
    // would not return that field. The added tilde closes it.
    TFieldReader Fields(Version < QLatin1String("2.5") ? Line + QLatin1Char('~') : Line, u'~');
    const QString Path = Cut(Fields.Next());
    const QString Alias = Cut(Fields.Next());
    std::array<Integer, 4> Box{};  // top, left, height, width
    // Files up to version 2.1 store no position, so the box stays all zero.
    if (Version > QLatin1String("2.1")) {
        for (Integer& V : Box) {
            V = ToInteger(Fields.Next());
        }
    }
    const QString Name = nrwLegacy::ModelTableName(R.DataModel(), Cut(TableOfPath(Path)));
    TnpqQuery* Query = R.LegacyQuery();
    const Integer Index = Query->AddTable(Name, Alias);
    // A table the query does not take is skipped and reading goes on with the next line.
    if (Index < 0) {
        return;
    }
    TnpqTable* Table = Query->Tables(Index);
    Table->SetTop(Box[0]);
    Table->SetLeft(Box[1]);
    Table->SetHeight(Box[2]);
    Table->SetWidth(Box[3]);
}

void TSectionedReader::Filter(const QString& Line) {
    TFieldReader Fields(Line, u'~');
    std::array<QString, 22> F;
    // All 22 fields are collected first because they are used out of order: 0 to 2 name the value,
    // 3 and 4 are show and sort, 12 and 13 type and width, 14 to 18 the filter rows, 19 the
    // alignment and 21 the mask.
    for (std::size_t I = 0; I < F.size(); ++I) {
        F[I] = Fields.Next();
        // Older files have a longer field before the data type.
        if (I == 12 && F[I].size() > 2) {
            // The longer field is overwritten by the one after it, so the fields from 13 on keep
            // the same positions in old and new files.
            F[I] = Fields.Next();
        }
        if (I == 4 && F[I].contains(QLatin1String("Group"))) {
            // Reduces a text such as "A-Z Group" to "A-Z", the form SortOfText knows.
            F[I] = F[I].left(3);
        }
    }
    // Type and width are converted before AddValue, so a line with a bad number throws without
    // leaving a half-filled value in the query.
    const auto DataType = nrwLegacy::ToOrdinal<TFieldType>(ToInteger(F[12]), QStringLiteral("DataType"));
    const auto Width = static_cast<Word>(nrwLegacy::CheckRange(ToInteger(F[13]), 0, 65535, QStringLiteral("Width")));
    TnpqQuery* Query = R.LegacyQuery();
    const Integer Index = Query->AddValue(F[1], F[2], F[0]);
    if (Index < 0) {
        return;
    }
    TnpqQueryValue* Value = Query->Values(Index);
    Value->SetShow(ShowOfText(F[3]));
    Value->SetSort(SortOfText(F[4]));
    Value->SetMask(rtl::Trim(F[21]));
    Value->SetDataType(DataType);
    Value->SetWidth(Width);
    Value->SetAlignment(AlignmentOfText(F[19]));
    for (Integer Row = 1; Row <= 5; ++Row) {
        // Rows 1 to 5 take fields 14 to 18.
        R.LoadFilterRow(Index, Row, F[static_cast<std::size_t>(13 + Row)]);
    }
}

void TSectionedReader::Link(const QString& Line) {
    TFieldReader Fields(Line, u'~');
    const QString Left = Fields.Next();
    const QString Oper = Fields.Next();
    const QString Right = Fields.Next();
    const QString Kind = Fields.Next();
    QString LeftTable;
    QString LeftField;
    QString RightTable;
    QString RightField;
    npqUtil::SplitTableField(Left, LeftTable, LeftField);
    npqUtil::SplitTableField(Right, RightTable, RightField);
    // The operator is either the word Equals or the number of a TnpqJoinOper.
    const TnpqJoinOper JoinOper = Oper == QLatin1String("Equals")
                                      ? npqJoinEqual
                                      : nrwLegacy::ToOrdinal<TnpqJoinOper>(ToInteger(Oper), QStringLiteral("operador"));
    const TnpqJoinType JoinType = Kind == QLatin1String("PU")   ? npqJoinLeft
                                  : Kind == QLatin1String("UP") ? npqJoinRight
                                                                : npqJoinInner;
    nrwLegacy::AddJoinPair(R.LegacyQuery(), Cut(LeftTable), Cut(LeftField), JoinOper, Cut(RightTable),
                           Cut(RightField), JoinType);
}

void TSectionedReader::Section(const QString& Line) {
    TFieldReader Fields(Line, u'|');
    Fields.Next();  // the section's number
    // The second field is the section's switch; a section turned off is skipped before its other
    // fields are converted.
    if (ToInteger(Fields.Next()) == 0) {
        return;
    }
    const QString Group = Fields.Next();
    const Integer Height = ToInteger(Fields.Next());
    const Integer Code = ToInteger(Fields.Next());
    Fields.Next();
    Fields.Next();
    // Each call consumes one field, so the two calls below must stay in this order. An empty field
    // counts as off.
    const auto Switch = [&] {
        const QString Text = Fields.Next();
        return ToInteger(Text.isEmpty() ? QStringLiteral("0") : Text) != 0;
    };
    const bool StartPage = Switch();
    const bool StartNumber = Switch();
    // An unknown code leaves Type and Mode alone, and the section takes the kind of the last known
    // one. With no known kind so far there is nothing to take, and the line is dropped.
    if (nrwClass::LegacySectionKind(Code, Type, Mode)) {
        HasKind = true;
    } else if (!HasKind) {
        return;
    }
    Int64 Pixels = Scaled(Height, QStringLiteral("Height"));
    if (FirstSection) {
        // The top margin becomes part of the first section's height. A height of 40 with a margin
        // of half an inch on a 96 per inch screen gives 40 + 48 = 88. The range check follows the
        // addition, because the sum is what has to fit 16 bits.
        Pixels += nrwLegacy::InchesToScreen(R.Page()->MarginTop());
        FirstSection = false;
    }
    const auto Word16 = static_cast<Word>(nrwLegacy::CheckRange(Pixels, 0, 65535, QStringLiteral("Height")));
    const Integer Slot = R.AddSection(Type, Mode, Word16, Group);
    if (Slot >= 0) {
        R.GetSections(Slot)->StartPage = StartPage;
        R.GetSections(Slot)->StartNumber = StartNumber;
    }
}

void TSectionedReader::Layout(const QString& Line) {
    TFieldReader Fields(Line, u'|');
    Integer Kind = ToInteger(Fields.Next());
    // Memos carry the same fields as labels here and are created as labels.
    if (Kind == npqObjectMemo) {
        Kind = npqObjectLabel;
    }
    const QString Name = Cut(Fields.Next());
    std::array<Integer, 4> Box{};  // left, top, height, width
    for (Integer& V : Box) {
        V = ToInteger(Fields.Next());
    }
    // The item comes with its seventh field.
    if (!Fields.HasNext()) {
        return;
    }
    // Scales the box and passes it to the given Add function as left, top, height, width, with the
    // height before the width, then fetches the new item by the index returned. Each case calls it
    // after reading its own fields, so a bad field throws before an item exists.
    const auto Create = [&](const auto& Add) {
        return R.GetObjects(Add(Scaled(Box[0], QStringLiteral("Left")), Scaled(Box[1], QStringLiteral("Top")),
                                Scaled(Box[2], QStringLiteral("Height")), Scaled(Box[3], QStringLiteral("Width"))));
    };
    // The four pen fields have to be read in this order, and Check runs at once so that a bad mode
    // or style stops the line early.
    const auto ReadPen = [&] {
        nrwLegacy::TPenSettings Pen;
        Pen.Color = static_cast<TColor>(ToInteger(Fields.Next()));
        Pen.Mode = ToInteger(Fields.Next());
        Pen.Style = ToInteger(Fields.Next());
        Pen.Width = ToInteger(Fields.Next());
        Pen.Check();
        return Pen;
    };
    switch (Kind) {
        case npqObjectLabel: {
            const QString Caption = Fields.Next();
            const auto Alignment =
                nrwLegacy::ToOrdinal<TnpqAlignment>(ToInteger(Fields.Next()), QStringLiteral("Alignment"));
            const auto Color = static_cast<TColor>(ToInteger(Fields.Next()));
            const QString FontName = Fields.Next();
            const auto FontColor = static_cast<TColor>(ToInteger(Fields.Next()));
            const Integer FontSize = ToInteger(Fields.Next());
            TFontStyles Style;
            // The file holds one flag per style in exactly this order. Next is called for each of
            // them whether set or not, since skipping one would shift the others.
            for (const TFontStyle S : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
                if (Fields.Next() == QLatin1String("1")) {
                    Style.Include(S);
                }
            }
            auto* Label = static_cast<TnpqLabel*>(Create([&](Integer X, Integer Y, Integer H, Integer W) {
                return R.AddLabel(Name, Name, true, X, Y, H, W);
            }));
            Label->SetCaption(Caption);
            Label->Alignment = Alignment;
            Label->Color = Color;
            TFont* Font = Label->Font();
            Font->SetName(FontName);
            Font->SetColor(FontColor);
            Font->SetSize(FontSize);
            Font->SetStyle(Style);
            break;
        }
        case npqObjectRectangle:
        case npqObjectCircle: {
            const auto BrushColor = static_cast<TColor>(ToInteger(Fields.Next()));
            const auto BrushStyle =
                nrwLegacy::ToOrdinal<TBrushStyle>(ToInteger(Fields.Next()), QStringLiteral("BrushStyle"));
            const nrwLegacy::TPenSettings Pen = ReadPen();
            auto* Shape = static_cast<TnpqShape*>(Create([&](Integer X, Integer Y, Integer H, Integer W) {
                return Kind == npqObjectRectangle ? R.AddRectangle(Name, true, X, Y, H, W)
                                                  : R.AddCircle(Name, true, X, Y, H, W);
            }));
            // The colour first: setting it makes a clear brush solid.
            Shape->Brush()->SetColor(BrushColor);
            Shape->Brush()->SetStyle(BrushStyle);
            Pen.ApplyTo(Shape->Pen());
            break;
        }
        case npqObjectHorzLine:
        // Both directions go through AddLine, which is given the box but not the kind.
        case npqObjectVertLine: {
            const nrwLegacy::TPenSettings Pen = ReadPen();
            auto* Shape = static_cast<TnpqShape*>(Create([&](Integer X, Integer Y, Integer H, Integer W) {
                return R.AddLine(Name, true, X, Y, H, W);
            }));
            Pen.ApplyTo(Shape->Pen());
            break;
        }
        case npqObjectImage: {
            const QString File = Fields.Next();
            Create([&](Integer X, Integer Y, Integer H, Integer W) {
                return R.AddImage(Name, nrwLegacy::ImageFileName(File), true, X, Y, H, W);
            });
            break;
        }
        // An unknown kind is passed over without a message, but its name and box have been read by
        // then, so a bad number there still stops the reading.
        default:
            break;
    }
}

}  // namespace

bool TnrwReport::OpenSectionedItems(const QString& sFileName) {
    const QString Magic = QLatin1Char('[') + nrwClass::ObjectKeywords().Strings(17) + QLatin1Char(']');
    TStringList Lines;
    if (!ReadLines(sFileName, Lines)) {
        return false;
    }
    // A line past the end reads as empty, so a file that is too short fails the header checks
    // below instead of being indexed out of range.
    const auto LineAt = [&](Integer I) { return I < Lines.Count() ? Lines.Strings(I) : QString(); };
    const auto Refuse = [](const QString& Message) {
        nDialogs::nMessageDlgBtns(Message, mtInformation, TMsgDlgButtons{mbOK}, 0);
        return false;
    };
    if (LineAt(0) != Magic) {
        return Refuse(QStringLiteral("The file you have selected is not a valid report file."));
    }
    QString Key;
    QString Version;
    nrwLegacy::SplitKey(LineAt(1), Key, Version);
    // The version is what follows the equals sign on the second line, cut to five characters. The
    // limit below is compared as text too.
    Version = Version.left(5);
    if (Version > QLatin1String("3.1")) {
        rtl::ShowMessage(QStringLiteral("ERROR: This is a version ") + Version + QStringLiteral(" report file format.") +
                         QStringLiteral("  You need this version or later of X Report Wizard to open this file."));
        return false;
    }
    if (LineAt(3) != QLatin1String("[SETTINGS]")) {
        return Refuse(QStringLiteral("The SETTINGS section is invalid or not found."));
    }

    static const std::array<QLatin1String, 5> Headers{QLatin1String("[TABLES]"), QLatin1String("[FILTERS]"),
                                                      QLatin1String("[LINKS]"), QLatin1String("[SECTIONS]"),
                                                      QLatin1String("[LAYOUT]")};
    TSectionedReader Reader(*this, Version);
    // Only the next expected header moves the reading on. A header out of its order is handed to
    // the current part as an ordinary line.
    std::size_t Part = 0;  // 0 [SETTINGS], then the headers in their order
    // The first exception ends the whole reading with False. Nothing is undone here: what earlier
    // lines added stays in the report.
    return nrwLegacy::ShownFailure([&] {
        for (Integer I = 4; I < Lines.Count(); ++I) {
            const QString& Line = Lines.Strings(I);
            if (Part < Headers.size() && Line == Headers[Part]) {
                ++Part;
                continue;
            }
            switch (Part) {
                case 0:
                    Reader.Setting(Line);
                    break;
                case 1:
                    Reader.Table(Line);
                    break;
                case 2:
                    Reader.Filter(Line);
                    break;
                case 3:
                    Reader.Link(Line);
                    break;
                case 4:
                    Reader.Section(Line);
                    break;
                default:
                    Reader.Layout(Line);
                    break;
            }
        }
    });
}

// Newer files store caption, size, font name and style with bars, as in "Sales|12|Arial|BOLD".
// Version 1.0 uses backslashes and has no caption, so size comes first and the caption is set
// empty.
void TnrwReport::LoadGrid(Byte vTopic, const QString& vVersion, const QString& vString) {
    const bool Old = vVersion == QLatin1String("1.0");
    TFieldReader Fields(vString, Old ? u'\\' : u'|');
    const QString Caption = Old ? QString() : Fields.Next();
    const QString Size = Fields.Next();
    const QString Name = Fields.Next();
    // The style is what is left after the last separator used.
    const QString Style = Fields.Rest();
    // The style is a number or a word depending on the file: 2 is bold, 3 italic, 4 both. Anything
    // else leaves the font plain.
    TFontStyles Styles;
    if (Style == QLatin1String("2") || Style == QLatin1String("BOLD")) {
        Styles = {fsBold};
    } else if (Style == QLatin1String("3") || Style == QLatin1String("ITALICS")) {
        Styles = {fsItalic};
    } else if (Style == QLatin1String("4") || Style == QLatin1String("BOLD ITALICS")) {
        Styles = {fsBold, fsItalic};
    }
    const Integer Points = Size.isEmpty() ? 10 : ToInteger(Size);
    TnpqPage* P = Page();
    TFont* Font = nullptr;
    switch (vTopic) {
        case 1:
            P->SetTitleCaption(Caption);
            Font = P->TitleFont();
            break;
        case 2:
            P->SetHeaderCaption(Caption);
            Font = P->HeaderFont();
            break;
        case 3:
            P->SetFooterCaption(Caption);
            Font = P->FooterFont();
            break;
        // The body font has no caption on the page, so a caption read for it is dropped.
        case 4:
            Font = P->RecordFont();
            break;
        default:
            return;
    }
    Font->SetName(Name.isEmpty() ? QStringLiteral("Arial") : Name);
    Font->SetSize(Points);
    Font->SetStyle(Styles);
}
