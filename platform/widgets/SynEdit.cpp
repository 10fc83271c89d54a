/*
 * A code editor control built on QScintilla, together with its key map, search engines, syntax
 * highlighters, gutter, options dialog and a variant bound to a dataset field. A highlighter turns
 * bytes into style numbers plus one state per finished line; the nested lexer feeds it text from
 * Scintilla and writes both back. Scintilla addresses text in UTF-8 bytes, while callers and
 * search engines use UTF-16 offsets or 1-based line and character pairs, so positions pass through
 * the conversion methods of TSynEdit. Text enters with LF line ends. Read-only state is computed
 * by the virtual DocumentReadOnly and pushed to the widget by ApplyReadOnly after whatever it
 * depends on changes.
 */
#include "platform/widgets/SynEdit.h"

#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "platform/db/Fields.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/TextLines.h"

namespace {

using Sci = QsciScintillaBase;

// UTF-8 length of Text[From, To), counting a surrogate pair as one 4-byte character.
Integer Utf8Length(const QString& Text, Integer From, Integer To) {
    // Lets SearchReplace turn UTF-16 match offsets into byte offsets without encoding the text. An
    // accented Latin letter such as U+00E9 adds 2, the euro sign 3, and a surrogate pair adds 4
    // while using up two units. A surrogate without its partner inside the range falls into the
    // 3-byte case, so a range must not start or end in the middle of a pair.
    Integer Bytes = 0;
    const QChar* P = Text.constData();
    for (Integer I = From; I < To; ++I) {
        const char16_t C = P[I].unicode();
        if (C < 0x80) {
            Bytes += 1;
        } else if (C < 0x800) {
            Bytes += 2;
        } else if (QChar::isHighSurrogate(C) && I + 1 < To && QChar::isLowSurrogate(P[I + 1].unicode())) {
            Bytes += 4;
            ++I;
        } else {
            Bytes += 3;
        }
    }
    return Bytes;
}

QString LfText(const QString& Value) {
    QString Text = Value;
    // CRLF has to be folded first. If lone CRs were replaced before it, each CRLF would turn into
    // two line feeds and the text would gain empty lines.
    Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Text;
}

// The editor's lines.
class TSynEditLines : public TTextLines {
public:
    // Holds no text of its own: reads and writes go straight to the editor, so the editor must
    // outlive this object. TSynEdit owns it through FLines.
    explicit TSynEditLines(TSynEdit& Editor) : FEditor(Editor) {}

protected:
    QString PlainText() const override { return FEditor.Text(); }
    void SetPlainText(const QString& Value) override { FEditor.SetText(Value); }

private:
    TSynEdit& FEditor;
};

// The document's bytes [Start, End) (Scintilla writes a NUL after them).
QByteArray TextRange(QsciScintilla& S, int Start, int End) {
    // One byte more than the range, to take the terminating NUL; the chop afterwards removes it,
    // so the result has exactly End - Start bytes.
    QByteArray Bytes(End - Start + 1, '\0');
    S.SendScintilla(Sci::SCI_GETTEXTRANGE, Start, End, Bytes.data());
    Bytes.chop(1);
    return Bytes;
}

// Scintilla sizes its styles in points (a font sized in pixels reads -1 and draws a few pixels
// high); the platform's fonts carry pixels, turned into points at the widget's resolution.
QFont InPoints(QFont F, const QWidget* W) {
    // Fonts that already have a point size pass through unchanged. A 13 pixel font at 96 dpi
    // becomes 13 * 72 / 96 = 9.75 points; 96 is also the fallback when there is no widget or it
    // reports no resolution.
    if (F.pointSizeF() <= 0 && F.pixelSize() > 0) {
        const int Dpi = W != nullptr && W->logicalDpiY() > 0 ? W->logicalDpiY() : 96;
        F.setPointSizeF(F.pixelSize() * 72.0 / Dpi);
    }
    return F;
}

// Setting bit 0x20 folds ASCII capitals onto small letters, so one range test covers both. Bytes
// from 0x80 up belong to multi-byte UTF-8 characters and count as word bytes, which keeps an
// accented identifier in one token.
bool IsWordByte(unsigned char C) {
    return C == '_' || C >= 0x80 || (C >= '0' && C <= '9') || ((C | 0x20) >= 'a' && (C | 0x20) <= 'z');
}

}  // namespace

// --- key map ---------------------------------------------------------------------------------------

void TSynEditKeyStrokes::Add(TSynEditorCommand Command, Word Key, TShiftState Shift) {
    // A key and modifier combination has at most one binding when added here: adding it again
    // replaces the command in place and keeps its position in the list.
    const int Index = FindKeycode(Key, Shift);
    if (Index >= 0) {
        FItems[static_cast<size_t>(Index)].Command = Command;
    } else {
        FItems.push_back({Key, Shift, Command});
    }
}

int TSynEditKeyStrokes::FindKeycode(Word Key, TShiftState Shift) const {
    // Only the modifier keys count: mouse buttons and double clicks in the state do not.
    const TShiftState Mask{ssShift, ssCtrl, ssAlt};
    for (size_t I = 0; I < FItems.size(); ++I) {
        // Both sides are masked, since a stored shift state may carry non-modifier flags as well.
        // The first match wins, and -1 means the key is not bound.
        if (FItems[I].Key == Key && (FItems[I].Shift * Mask) == (Shift * Mask)) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

// --- search engines --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TSynEditSearchCustom) {}
TARNEX_IMPLEMENT_CLASS(TSynEditSearch) {}
TARNEX_IMPLEMENT_CLASS(TSynEditRegexSearch) {}

// The text to insert for one match. The base version uses the replacement literally and ignores
// the match; the regular expression engine overrides it to fill in captured groups.
QString TSynEditSearchCustom::Replacement(const QString&, const TMatch&, const QString& Replace) const {
    return Replace;
}

bool TSynEditSearchCustom::WholeWordAt(const QString& Text, Integer Start, Integer Length) {
    const Integer End = Start + Length;
    // The edges of the text count as word boundaries. The neighbours are looked up in the whole
    // text and not in the searched range, so a match at the edge of a selection is still refused
    // when a word character lies just outside it.
    return (Start == 0 || !IsWordChar(Text.at(Start - 1))) && (End >= Text.size() || !IsWordChar(Text.at(End)));
}

void TSynEditSearch::SetPattern(const QString& Pattern, TSynSearchOptions Options) {
    FPattern = Pattern;
    FOptions = Options;
}

// Collects matches in [From, To) in ascending order and without overlaps, which SearchReplace
// relies on. Searching "aa" in "aaaa" gives offsets 0 and 2, not 1.
std::vector<TSynEditSearchCustom::TMatch> TSynEditSearch::FindAll(const QString& Text, Integer From,
                                                                   Integer To) const {
    std::vector<TMatch> Result;
    const Integer Length = static_cast<Integer>(FPattern.size());
    // An empty pattern would be found everywhere with length 0, so Pos would never advance.
    if (Length == 0) {
        return Result;
    }
    const Qt::CaseSensitivity Case = FOptions.Contains(ssoMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Cutting the view at To keeps a match from reaching past the range; offsets stay relative to
    // the start of Text because only the tail is cut.
    const QStringView Scope = QStringView(Text).left(To);
    Integer Pos = From;
    while (Pos + Length <= To) {
        const Integer Found = static_cast<Integer>(Scope.indexOf(FPattern, Pos, Case));
        if (Found < 0) {
            break;
        }
        if (FOptions.Contains(ssoWholeWord) && !WholeWordAt(Text, Found, Length)) {
            // A rejected hit moves on by one unit and not by its length, because a valid whole
            // word may begin inside the rejected stretch.
            Pos = Found + 1;
            continue;
        }
        Result.push_back({Found, Length});
        Pos = Found + Length;
    }
    return Result;
}

struct TSynEditRegexSearch::TData {
    // Defined here, so the constructor and destructor of the engine must also stay in this file:
    // unique_ptr needs the complete type to delete it.
    QRegularExpression Expression;
};

TSynEditRegexSearch::TSynEditRegexSearch(TComponent* AOwner)
    : TSynEditSearchCustom(AOwner), FData(std::make_unique<TData>()) {}

TSynEditRegexSearch::~TSynEditRegexSearch() = default;

// Compiles into a local first. A bad pattern throws ESynSearchError before any member is touched,
// so the engine keeps its previous expression and options. The multiline option makes ^ and $
// match at each line and not just at the ends of the text.
void TSynEditRegexSearch::SetPattern(const QString& Pattern, TSynSearchOptions Options) {
    QRegularExpression::PatternOptions Flags = QRegularExpression::MultilineOption;
    if (!Options.Contains(ssoMatchCase)) {
        Flags |= QRegularExpression::CaseInsensitiveOption;
    }
    QRegularExpression Expression(Pattern, Flags);
    if (!Expression.isValid()) {
        throw ESynSearchError(Expression.errorString());
    }
    FData->Expression = std::move(Expression);
    FOptions = Options;
}

std::vector<TSynEditSearchCustom::TMatch> TSynEditRegexSearch::FindAll(const QString& Text, Integer From,
                                                                        Integer To) const {
    std::vector<TMatch> Result;
    if (FData->Expression.pattern().isEmpty()) {
        return Result;
    }
    // The whole text is the subject and From only the starting offset, so lookbehind and ^ still
    // see what precedes the range.
    auto It = FData->Expression.globalMatch(Text, From);
    while (It.hasNext()) {
        const QRegularExpressionMatch M = It.next();
        const auto Start = static_cast<Integer>(M.capturedStart());
        const auto Length = static_cast<Integer>(M.capturedLength());
        // Matches arrive in ascending order without overlapping, so once one crosses To the later
        // ones lie beyond it too and the loop can stop.
        if (Start + Length > To || Start >= To) {
            break;
        }
        // Zero-length matches, such as those of "x*" between other characters, are dropped: they
        // would give nothing to select or replace.
        if (Length == 0 || (FOptions.Contains(ssoWholeWord) && !WholeWordAt(Text, Start, Length))) {
            continue;
        }
        Result.push_back({Start, Length});
    }
    return Result;
}

QString TSynEditRegexSearch::Replacement(const QString& Text, const TMatch& Match, const QString& Replace) const {
    // TMatch stores just offsets, so the expression is run again, anchored at the match start, to
    // recover its groups. Text must therefore be the same text that FindAll searched, not the
    // document after some replacements.
    const QRegularExpressionMatch M =
        FData->Expression.match(Text, Match.Start, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption);
    QString Result;
    for (qsizetype I = 0; I < Replace.size(); ++I) {
        const QChar C = Replace.at(I);
        // Exactly one digit is read after the dollar sign: $0 is the whole match, and $12 means
        // group 1 followed by a literal 2. A dollar sign without a digit after it is copied as it
        // is, and a group that took no part adds nothing.
        if (C == QLatin1Char('$') && I + 1 < Replace.size() && Replace.at(I + 1).isDigit()) {
            Result += M.captured(Replace.at(I + 1).digitValue());
            ++I;
        } else {
            Result += C;
        }
    }
    return Result;
}

// --- component-text highlighter ------------------------------------------------------------------------

namespace {

using TAttributeList = std::vector<std::unique_ptr<TSynHighlighterAttributes>>;

// The position in the list is the style number, so attributes must be added in the order of the
// highlighter's token enumeration.
void AddAttribute(TAttributeList& List, const char* Name, TColor Color, TFontStyles Style = {}) {
    List.push_back(std::make_unique<TSynHighlighterAttributes>(QString::fromLatin1(Name), Color, Style));
}

// Returns null for a style outside the list; the lexer then falls back to black text and a plain
// font.
TSynHighlighterAttributes* AttributeAt(const TAttributeList& List, int Style) {
    return Style >= 0 && Style < static_cast<int>(List.size()) ? List[static_cast<size_t>(Style)].get() : nullptr;
}

// The styles of bytes Start..End of a document being written.
struct TStyleWriter {
    TStyleWriter(int AStart, int AEnd) : Start(AStart) {
        // Styles[0] belongs to byte Start, not to byte 0 of the document. An End before Start
        // gives an empty result.
        Out.Styles.assign(static_cast<size_t>(std::max(0, AEnd - AStart)), 0);
    }
    // From and To are absolute byte offsets with Start <= From <= To <= End; nothing is clamped,
    // and a range outside that would write beyond the vector.
    void Put(int From, int To, int Style) {
        std::fill(Out.Styles.begin() + (From - Start), Out.Styles.begin() + (To - Start),
                  static_cast<unsigned char>(Style));
    }
    int Start;
    TSynCustomHighlighter::TStyled Out;
};

// Past the blanks (and the number) that start at J.
int SkipBlanks(const unsigned char* B, int J, int End) {
    while (J < End && (B[J] == ' ' || B[J] == '\t' || B[J] == '\r')) {
        ++J;
    }
    return J;
}

int SkipNumber(const unsigned char* B, int J, int End) {
    // Takes a run of digits, dots and the letter e without checking its form, so 1.5e10 is one
    // token and so is 1.2.3.
    while (J < End && ((B[J] >= '0' && B[J] <= '9') || B[J] == '.' || ((B[J] | 0x20) == 'e'))) {
        ++J;
    }
    return J;
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TSynCustomHighlighter) {}
TARNEX_IMPLEMENT_CLASS(TSynDfmSyn) {}

TSynDfmSyn::TSynDfmSyn(TComponent* AOwner) : TSynCustomHighlighter(AOwner) {
    // The order of these calls is what ties a token to its colour. Inserting or moving a line
    // shifts the style numbers of those after it, and StyleBytes would then show tokens with the
    // wrong attributes.
    auto Add = [this](const char* Name, TColor Color, TFontStyles Style = {}) {
        FAttributes.push_back(std::make_unique<TSynHighlighterAttributes>(QString::fromLatin1(Name), Color, Style));
    };
    // In TToken order.
    Add("Identifier", clWindowText);
    Add("Comment", clNavy, {fsItalic});
    Add("Key", clBlue, {fsBold});
    Add("Number", clGreen);
    Add("String", clRed);
    Add("Symbol", clFuchsia);
    Add("Space", clWindowText);
}

TSynDfmSyn::~TSynDfmSyn() = default;

TSynHighlighterAttributes* TSynDfmSyn::Attribute(int Style) const {
    return Style >= 0 && Style < AttributeCount() ? FAttributes[static_cast<size_t>(Style)].get() : nullptr;
}

QString TSynDfmSyn::DefaultFilter() const {
    return QStringLiteral("Delphi/C++ Builder Form Files (*.dfm)|*.dfm");
}

namespace {
// The styles a Pascal-like scanner gives its tokens, and which words are keys.
struct TEstilosPascal {
    // The integers are style numbers of the concrete highlighter, which lets several languages
    // share one scanner. Two kinds may map to the same style, and a negative Asm switches off asm
    // blocks. EhChave is given words already in lower case.
    int Identifier, Comment, Directive, Key, Number, Float, Hex, String, Symbol, Space, Asm;
    bool (*EhChave)(const QByteArray& Palavra);
};

// States at a line end: 0 nothing open, 1 inside "{ }", 2 inside "(* *)", 3 inside an asm block
// (with Asm >= 0), 4 and 5 the comments inside one.
TSynCustomHighlighter::TStyled EstilizarPascal(const QByteArray& Bytes, int Start, int End, int State,
                                               const TEstilosPascal& E) {
    // Splits [Start, End) into tokens and gives each a style, starting from the state in which the
    // previous line ended. One state is pushed per newline met, so a last line without a newline
    // adds none. Start must be a line start, or State does not describe it.
    TSynCustomHighlighter::TStyled Out;
    Out.Styles.assign(static_cast<size_t>(std::max(0, End - Start)), static_cast<unsigned char>(E.Space));
    const auto* B = reinterpret_cast<const unsigned char*>(Bytes.constData());
    auto Put = [&](int From, int To, int Style) {
        std::fill(Out.Styles.begin() + (From - Start), Out.Styles.begin() + (To - Start),
                  static_cast<unsigned char>(Style));
    };
    auto UntilLineEnd = [&](int I) {
        while (I < End && B[I] != '\n') {
            ++I;
        }
        return I;
    };
    int I = Start;
    // The state packs two facts: 3 is added when inside an asm block and the remainder is the open
    // comment kind. State 4, for example, unpacks to EmAsm true and St 1, a brace comment within
    // asm, and the newline branch packs it again.
    bool EmAsm = State >= 3;
    int St = EmAsm ? State - 3 : State;
    int EstiloComentario = E.Comment;
    while (I < End) {
        const unsigned char C = B[I];
        if (C == '\n') {
            Put(I, I + 1, St != 0 ? EstiloComentario : E.Space);
            Out.LineEndStates.push_back(EmAsm ? St + 3 : St);
            ++I;
            continue;
        }
        // Continues an open comment up to its end or the end of the line. The newline is left to
        // the branch above, which records the state; when the comment closes mid-line, the rest is
        // scanned as ordinary code on the next round.
        if (St == 1 || St == 2) {
            int J = I;
            while (J < End && B[J] != '\n') {
                if (St == 1 && B[J] == '}') {
                    ++J;
                    St = 0;
                    break;
                }
                if (St == 2 && B[J] == '*' && J + 1 < End && B[J + 1] == ')') {
                    J += 2;
                    St = 0;
                    break;
                }
                ++J;
            }
            Put(I, J, EstiloComentario);
            I = J;
            continue;
        }
        const unsigned char Next = I + 1 < End ? B[I + 1] : 0;
        int J = I + 1;
        int Style = E.Symbol;
        if (C == '{') {
            // Only the brace is consumed here. With St set, the next round of the loop goes
            // through the comment branch, which finds the closing brace on this line or leaves the
            // state open.
            St = 1;
            EstiloComentario = Next == '$' ? E.Directive : E.Comment;
            Style = EstiloComentario;
        } else if (C == '(' && Next == '*') {
            St = 2;
            // Both opening characters are skipped, so the star cannot serve the closing pair as
            // well: "(*)" stays an open comment.
            J = I + 2;
            EstiloComentario = E.Comment;
            Style = E.Comment;
        } else if (C == '/' && Next == '/') {
            J = UntilLineEnd(I);
            Style = E.Comment;
        } else if (C == ' ' || C == '\t' || C == '\r') {
            while (J < End && (B[J] == ' ' || B[J] == '\t' || B[J] == '\r')) {
                ++J;
            }
            Style = E.Space;
        } else if (C >= '0' && C <= '9') {
            bool Fracao = false;
            while (J < End && ((B[J] >= '0' && B[J] <= '9') || B[J] == '.' || ((B[J] | 0x20) == 'e'))) {
                // A dot or an exponent letter anywhere in the run makes it a float: 42 gets the
                // Number style, while 4.2 and 4e2 get Float.
                Fracao = Fracao || B[J] == '.' || (B[J] | 0x20) == 'e';
                ++J;
            }
            Style = Fracao ? E.Float : E.Number;
        } else if (C == '$' && std::isxdigit(Next)) {
            while (J < End && std::isxdigit(B[J])) {
                ++J;
            }
            Style = E.Hex;
        } else if (C == '\'') {
            // Up to the closing quote; a doubled quote is one quote of the string.
            while (J < End && B[J] != '\n') {
                if (B[J] == '\'') {
                    if (J + 1 < End && B[J + 1] == '\'') {
                        J += 2;
                        continue;
                    }
                    ++J;
                    break;
                }
                ++J;
            }
            Style = E.String;
        } else if (C == '#') {
            while (J < End && B[J] >= '0' && B[J] <= '9') {
                ++J;
            }
            Style = E.String;
        } else if (IsWordByte(C)) {
            while (J < End && IsWordByte(B[J])) {
                ++J;
            }
            const QByteArray Word = QByteArray(Bytes.constData() + I, J - I).toLower();
            Style = E.EhChave(Word) ? E.Key : E.Identifier;
            // The words asm and end switch the block on and off and keep their own keyword style;
            // the other words in between take the Asm style. Comments, strings and numbers inside
            // the block were matched by earlier branches and look as they do elsewhere.
            if (E.Asm >= 0 && Word == "asm") {
                EmAsm = true;
            } else if (EmAsm && Word == "end") {
                EmAsm = false;
            } else if (EmAsm) {
                Style = E.Asm;
            }
        } else if (EmAsm && E.Asm >= 0) {
            Style = E.Asm;
        }
        Put(I, J, Style);
        I = J;
    }
    return Out;
}

// Words are compared in lower case, as the scanner passes them.
bool ChaveDfm(const QByteArray& W) {
    return W == "object" || W == "inherited" || W == "inline" || W == "end" || W == "item";
}

bool ChavePascal(const QByteArray& W) {
    // Built once, on the first call. Entries must be in lower case, because the scanner lowers a
    // word before asking; a capitalised entry would never match.
    static const QSet<QByteArray> Chaves{
        "absolute", "abstract", "and", "array", "as", "asm", "assembler", "begin", "case", "cdecl", "class",
        "const", "constructor", "destructor", "div", "do", "downto", "else", "end", "except", "exports",
        "external", "file", "finalization", "finally", "for", "forward", "function", "goto", "if",
        "implementation", "in", "inherited", "initialization", "inline", "interface", "is", "label",
        "library", "mod", "nil", "not", "object", "of", "on", "or", "out", "overload", "override",
        "package", "packed", "private", "procedure", "program", "property", "protected", "public",
        "published", "raise", "read", "record", "repeat", "requires", "contains", "resourcestring",
        "set", "shl", "shr", "stdcall", "string", "then", "threadvar", "to", "try", "type", "unit",
        "until", "uses", "var", "virtual", "while", "with", "write", "xor"};
    return Chaves.contains(W);
}
}  // namespace

TSynCustomHighlighter::TStyled TSynDfmSyn::StyleBytes(const QByteArray& Bytes, int Start, int End,
                                                      int State) const {
    // A form file has fewer token kinds than Pascal source: directives are shown as comments, and
    // floats and hex numbers as numbers. Asm is -1, so a component or property called asm does not
    // open a block.
    static const TEstilosPascal Estilos{tkIdentifier, tkComment, tkComment, tkKey,    tkNumber, tkNumber,
                                        tkNumber,     tkString,  tkSymbol,  tkSpace,  -1,       &ChaveDfm};
    return EstilizarPascal(Bytes, Start, End, State, Estilos);
}

TARNEX_IMPLEMENT_CLASS(TSynPasSyn) {}

TSynPasSyn::TSynPasSyn(TComponent* AOwner) : TSynCustomHighlighter(AOwner) {
    // As in the form highlighter, the sequence of calls sets the style numbers that StyleBytes
    // returns.
    auto Add = [this](const char* Name, TColor Color, TFontStyles Style = {}) {
        FAttributes.push_back(std::make_unique<TSynHighlighterAttributes>(QString::fromLatin1(Name), Color, Style));
    };
    // In TToken order.
    Add("Identifier", clWindowText);
    Add("Comment", clNavy, {fsItalic});
    Add("Directive", clGreen);
    Add("Key", clBlue, {fsBold});
    Add("Number", clGreen);
    Add("Float", clGreen);
    Add("Hex", clGreen);
    Add("String", clRed);
    Add("Symbol", clFuchsia);
    Add("Space", clWindowText);
    Add("Assembler", clTeal, {fsBold});
}

TSynPasSyn::~TSynPasSyn() = default;

TSynHighlighterAttributes* TSynPasSyn::Attribute(int Style) const {
    return Style >= 0 && Style < AttributeCount() ? FAttributes[static_cast<size_t>(Style)].get() : nullptr;
}

QString TSynPasSyn::DefaultFilter() const {
    return QStringLiteral("Pascal Files (*.pas;*.pp;*.dpr;*.dpk;*.inc)|*.pas;*.pp;*.dpr;*.dpk;*.inc");
}

TSynCustomHighlighter::TStyled TSynPasSyn::StyleBytes(const QByteArray& Bytes, int Start, int End,
                                                      int State) const {
    // Unlike the form highlighter, each token kind has its own style and asm blocks are on, so
    // states 3 to 5 can occur at line ends.
    static const TEstilosPascal Estilos{tkIdentifier, tkComment, tkDirective, tkKey,   tkNumber, tkFloat,
                                        tkHex,        tkString,  tkSymbol,    tkSpace, tkAsm,    &ChavePascal};
    return EstilizarPascal(Bytes, Start, End, State, Estilos);
}

// --- SQL highlighter ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TSynSQLSyn) {}

namespace {

const QSet<QByteArray>& SqlKeyWords() {
    // A function-local static, filled on the first call and shared by the SQL highlighters. Words
    // are stored in upper case to match the toUpper done before the lookup.
    static const QSet<QByteArray> Words = [] {
        QSet<QByteArray> W;
        for (const char* K :
             {"ABSOLUTE", "ACTION", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AVG", "BEGIN", "BETWEEN", "BY",
              "CASCADE", "CASE", "CAST", "CHECK", "COALESCE", "COLLATE", "COLUMN", "COMMIT", "CONSTRAINT", "COUNT",
              "CREATE", "CROSS", "CURRENT", "CURSOR", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "END",
              "ESCAPE", "EXCEPT", "EXISTS", "FETCH", "FIRST", "FOR", "FOREIGN", "FROM", "FULL", "GRANT", "GROUP",
              "HAVING", "IN", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "LEFT", "LIKE",
              "MAX", "MIN", "NATURAL", "NOT", "NULL", "ON", "OR", "ORDER", "OUTER", "PRIMARY", "REFERENCES", "REVOKE",
              "RIGHT", "ROLLBACK", "ROWS", "SELECT", "SET", "SOME", "SUM", "TABLE", "THEN", "TO", "TRANSACTION",
              "UNION", "UNIQUE", "UPDATE", "UPPER", "USING", "VALUES", "VIEW", "WHEN", "WHERE", "WITH", "WORK"}) {
            W.insert(QByteArray(K));
        }
        return W;
    }();
    return Words;
}

const QSet<QByteArray>& SqlDataTypes() {
    static const QSet<QByteArray> Types = [] {
        QSet<QByteArray> T;
        for (const char* K : {"BIGINT", "BIT", "BLOB", "BOOLEAN", "CHAR", "CHARACTER", "DATE", "DECIMAL", "DOUBLE",
                              "FLOAT", "INT", "INTEGER", "INTERVAL", "NCHAR", "NUMERIC", "PRECISION", "REAL",
                              "SMALLINT", "TIME", "TIMESTAMP", "VARCHAR", "VARYING"}) {
            T.insert(QByteArray(K));
        }
        return T;
    }();
    return Types;
}

bool IsSqlWordByte(unsigned char C) {
    // Besides letters and digits the dollar sign belongs to a word, so a name such as TAB$1 stays
    // one token. Bytes of multi-byte characters count too.
    return std::isalnum(C) || C == '_' || C == '$' || C >= 0x80;
}

}  // namespace

TSynSQLSyn::TSynSQLSyn(TComponent* AOwner) : TSynCustomHighlighter(AOwner) {
    auto Add = [this](const char* Name, TColor Color, TFontStyles Style = {}) {
        AddAttribute(FAttributes, Name, Color, Style);
    };
    // In TToken order.
    Add("Identifier", clWindowText);
    Add("Comment", clNavy, {fsItalic});
    Add("Datatype", clLime, {fsBold});
    Add("Key", clBlue, {fsBold});
    Add("Number", clGreen);
    Add("String", clRed);
    Add("Symbol", clFuchsia);
    Add("TableName", clBlue);
    Add("Variable", clMaroon);
    Add("Space", clWindowText);
}

TSynSQLSyn::~TSynSQLSyn() = default;

TSynHighlighterAttributes* TSynSQLSyn::Attribute(int Style) const {
    return AttributeAt(FAttributes, Style);
}

QString TSynSQLSyn::DefaultFilter() const {
    return QStringLiteral("SQL Files (*.sql)|*.sql");
}

// Works like the Pascal scanner but has no asm blocks and lets strings run over several lines.
// Each round of the loop consumes at least one byte, and the state is recorded when a newline is
// reached.
TSynCustomHighlighter::TStyled TSynSQLSyn::StyleBytes(const QByteArray& Bytes, int Start, int End,
                                                      int State) const {
    // States at a line end: 0 nothing open, 1 inside "/* */", 2 inside a string.
    TStyleWriter W(Start, End);
    TStyled& Out = W.Out;
    // With End before Start the style vector is empty; the max makes this fill empty as well
    // instead of a range that runs backwards.
    W.Put(Start, std::max(Start, End), tkSpace);
    const auto* B = reinterpret_cast<const unsigned char*>(Bytes.constData());
    auto Put = [&W](int From, int To, int Style) { W.Put(From, To, Style); };
    // From I to past the closing quote (St 0) or to the line end (St 2).
    auto StringFrom = [&](int I, int& St) {
        while (I < End && B[I] != '\n') {
            if (B[I] == '\'') {
                // A doubled quote is a quote within the literal, so both bytes are skipped and the
                // string goes on.
                if (I + 1 < End && B[I + 1] == '\'') {
                    I += 2;
                    continue;
                }
                St = 0;
                return I + 1;
            }
            ++I;
        }
        St = 2;
        return I;
    };
    int I = Start;
    int St = State;
    while (I < End) {
        const unsigned char C = B[I];
        if (C == '\n') {
            // The newline takes the style of whatever is still open, and the same state is handed
            // to the next line.
            Put(I, I + 1, St == 1 ? tkComment : St == 2 ? tkString : tkSpace);
            Out.LineEndStates.push_back(St);
            ++I;
            continue;
        }
        if (St == 1) {
            int J = I;
            while (J < End && B[J] != '\n') {
                if (B[J] == '*' && J + 1 < End && B[J + 1] == '/') {
                    J += 2;
                    St = 0;
                    break;
                }
                ++J;
            }
            Put(I, J, tkComment);
            I = J;
            continue;
        }
        if (St == 2) {
            const int J = StringFrom(I, St);
            Put(I, J, tkString);
            I = J;
            continue;
        }
        const unsigned char Next = I + 1 < End ? B[I + 1] : 0;
        int J = I + 1;
        int Style = tkSymbol;
        if (C == '-' && Next == '-') {
            while (J < End && B[J] != '\n') {
                ++J;
            }
            Style = tkComment;
        } else if (C == '/' && Next == '*') {
            St = 1;
            J = I + 2;
            Style = tkComment;
        } else if (C == ' ' || C == '\t' || C == '\r') {
            J = SkipBlanks(B, J, End);
            Style = tkSpace;
        } else if (C >= '0' && C <= '9') {
            J = SkipNumber(B, J, End);
            Style = tkNumber;
        } else if (C == '\'') {
            J = StringFrom(I + 1, St);
            Style = tkString;
        } else if ((C == ':' || C == '@') && IsSqlWordByte(Next)) {
            while (J < End && IsSqlWordByte(B[J])) {
                ++J;
            }
            Style = tkVariable;
        } else if (IsSqlWordByte(C)) {
            while (J < End && IsSqlWordByte(B[J])) {
                ++J;
            }
            const QByteArray Word = QByteArray(reinterpret_cast<const char*>(B + I), J - I).toUpper();
            // The order of the tests is the precedence: a table whose name is also a keyword or
            // data type is shown as the latter. Word is in upper case by now, hence the
            // case-insensitive comparison with TableNames.
            if (SqlKeyWords().contains(Word)) {
                Style = tkKey;
            } else if (SqlDataTypes().contains(Word)) {
                Style = tkDatatype;
            } else if (TableNames.contains(QString::fromUtf8(Word), Qt::CaseInsensitive)) {
                Style = tkTableName;
            } else {
                Style = tkIdentifier;
            }
        }
        Put(I, J, Style);
        I = J;
    }
    return Out;
}

// --- the lexer that shows a highlighter ---------------------------------------------------------------

class TSynEdit::TLexer : public QsciLexerCustom {
public:
    TLexer(TSynEdit& Editor, TSynCustomHighlighter& Highlighter) : FEditor(Editor), FHighlighter(Highlighter) {}
    // QsciLexer keeps the fonts it first asked for: the editor's new font is handed to each style.
    void RefreshFonts() {
        setDefaultFont(InPoints(FEditor.Font()->ToQFont(), FEditor.Scintilla()));
        // Walks each style of the highlighter so that bold and italic are derived anew from the
        // new base font.
        for (int Style = 0; Style < FHighlighter.AttributeCount(); ++Style) {
            setFont(defaultFont(Style), Style);
        }
    }
    const char* language() const override { return "SynEdit"; }
    QString description(int Style) const override {
        const TSynHighlighterAttributes* A = FHighlighter.Attribute(Style);
        return A != nullptr ? A->Name() : QString();
    }
    QColor defaultColor(int Style) const override {
        const TSynHighlighterAttributes* A = FHighlighter.Attribute(Style);
        return A != nullptr ? rtl::ColorToQColor(A->Foreground()) : QColor(Qt::black);
    }
    QFont defaultFont(int Style) const override {
        QFont F = InPoints(FEditor.Font()->ToQFont(), FEditor.Scintilla());
        if (const TSynHighlighterAttributes* A = FHighlighter.Attribute(Style)) {
            // Face and size come from the editor alone; an attribute contributes just bold and
            // italic here.
            F.setBold(A->Style().Contains(fsBold));
            F.setItalic(A->Style().Contains(fsItalic));
        }
        return F;
    }
    // Called by QScintilla for a range that needs styling. It backs up to the start of the line,
    // fetches the state saved for the line before, lets the highlighter style the bytes and stores
    // the new states in Scintilla's line states.
    void styleText(int Start, int End) override {
        QsciScintilla* S = editor();
        if (S == nullptr) {
            return;
        }
        const int Length = static_cast<int>(S->SendScintilla(Sci::SCI_GETLENGTH));
        while (Start < End) {
            const int Line = static_cast<int>(S->SendScintilla(Sci::SCI_LINEFROMPOSITION, Start));
            const int LineStart = static_cast<int>(S->SendScintilla(Sci::SCI_POSITIONFROMLINE, Line));
            // States are kept per line end, so styling can resume only at a line start. The first
            // line has no predecessor and begins with nothing open.
            const int State = Line > 0 ? static_cast<int>(S->SendScintilla(Sci::SCI_GETLINESTATE, Line - 1)) : 0;
            const QByteArray Bytes = TextRange(*S, LineStart, End);
            const TSynCustomHighlighter::TStyled Out =
                FHighlighter.StyleBytes(Bytes, 0, static_cast<int>(Bytes.size()), State);
            startStyling(LineStart);
            size_t I = 0;
            // Equal neighbouring styles are sent as one run. setStyling continues where the last
            // call stopped, so the runs must go out in order and without gaps after startStyling.
            while (I < Out.Styles.size()) {
                size_t J = I;
                while (J < Out.Styles.size() && Out.Styles[J] == Out.Styles[I]) {
                    ++J;
                }
                setStyling(static_cast<int>(J - I), Out.Styles[I]);
                I = J;
            }
            bool LastChanged = false;
            for (size_t L = 0; L < Out.LineEndStates.size(); ++L) {
                const int At = Line + static_cast<int>(L);
                LastChanged = static_cast<int>(S->SendScintilla(Sci::SCI_GETLINESTATE, At)) != Out.LineEndStates[L];
                S->SendScintilla(Sci::SCI_SETLINESTATE, At, Out.LineEndStates[L]);
            }
            // A comment opened or closed on the last line styled changes the lines after it.
            if (!LastChanged || End >= Length) {
                break;
            }
            // The second pass covers the rest of the document; End then equals Length, so the loop
            // stops after it at the latest.
            Start = End;
            End = Length;
        }
    }

private:
    // References, not owned. The lexer must be taken off the widget and destroyed before the
    // highlighter goes, which SetHighlighter and Notification both do.
    TSynEdit& FEditor;
    TSynCustomHighlighter& FHighlighter;
};

// --- gutter ---------------------------------------------------------------------------------------------

void TSynGutter::SetShowLineNumbers(bool Value) {
    FShowLineNumbers = Value;
    Apply();
}

void TSynGutter::SetVisible(bool Value) {
    FVisible = Value;
    Apply();
}

Integer TSynGutter::Width() const {
    return static_cast<Integer>(FEditor.FSci->SendScintilla(Sci::SCI_GETMARGINWIDTHN, 0));
}

// Recomputes the line number margin. It runs again when the line count or the font changes, since
// the width depends on both.
void TSynGutter::Apply() {
    QsciScintilla* S = FEditor.FSci;
    // Margin 1 is a separate QScintilla margin that is not used here; a zero width keeps it from
    // taking up space.
    S->setMarginWidth(1, 0);
    S->setMarginLineNumbers(0, FShowLineNumbers);
    if (!FVisible || !FShowLineNumbers) {
        S->setMarginWidth(0, 0);
        return;
    }
    // Room for at least two digits plus one spare: 1200 lines have 4 digits, so the margin is as
    // wide as "99999" in the margin font. A short document therefore does not shift sideways on
    // reaching 10 lines.
    const int Digits = std::max(2, static_cast<int>(QString::number(std::max(1, S->lines())).size()));
    S->setMarginWidth(0, QString(Digits + 1, QLatin1Char('9')));
}

// --- options --------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TSynEditorOptionsContainer) {}
TARNEX_IMPLEMENT_CLASS(TSynEditOptionsDialog) {}

void TSynEditorOptionsContainer::AssignFrom(const TSynEdit& Editor) {
    Options = Editor.Options();
    TabWidth = Editor.TabWidth();
    RightEdge = Editor.RightEdge();
    ExtraLineSpacing = Editor.ExtraLineSpacing();
    GutterVisible = Editor.Gutter()->Visible();
    ShowLineNumbers = Editor.Gutter()->ShowLineNumbers();
    ReadOnly = Editor.ReadOnly();
    WantTabs = Editor.WantTabs();
}

// Goes through the setters and not the fields, so limits are applied and the widget is updated.
// SetReadOnly may also raise a status event if the value changes.
void TSynEditorOptionsContainer::AssignTo(TSynEdit& Editor) const {
    Editor.SetOptions(Options);
    Editor.SetTabWidth(TabWidth);
    Editor.SetRightEdge(RightEdge);
    Editor.SetExtraLineSpacing(ExtraLineSpacing);
    Editor.Gutter()->SetVisible(GutterVisible);
    Editor.Gutter()->SetShowLineNumbers(ShowLineNumbers);
    Editor.SetReadOnly(ReadOnly);
    Editor.SetWantTabs(WantTabs);
}

// Builds the form in code, shows it modally and copies the controls back. The container is left
// untouched unless the user presses OK; applying it to an editor is left to the caller.
bool TSynEditOptionsDialog::Execute(TSynEditorOptionsContainer& Container) {
    TForm Form(nullptr);
    Form.SetName(QStringLiteral("fmEditorOptionsDialog"));
    Form.SetCaption(QStringLiteral("Editor Options"));
    Form.SetBorderStyle(bsDialog);
    Form.SetPosition(poScreenCenter);
    const TEnumInfo& Info = EnumInfoOf(TSynEditorOption{});
    // Rounded up, so that an odd count puts the extra box in the first column.
    const int Rows = (Info.Count() + 1) / 2;
    std::vector<TCheckBox*> Checks;
    for (int I = 0; I < Info.Count(); ++I) {
        auto* Check = new TCheckBox(&Form);
        Check->SetParent(&Form);
        // "eoAutoIndent" is shown as "ckAutoIndent" captioned "AutoIndent".
        const QString Name = Info.NameOf(I).mid(2);
        Check->SetName(QStringLiteral("ck") + Name);
        Check->SetCaption(Name);
        // Fills the first column downwards, then the second. With 11 options there are 6 rows, so
        // option 7 lands at column 1, row 1, that is x 208 and y 28.
        Check->SetBounds(8 + (I / Rows) * 200, 8 + (I % Rows) * 20, 190, 17);
        Check->SetChecked(Container.Options.Contains(static_cast<TSynEditorOption>(I)));
        // The index in this list equals the enumeration value; the loop after ShowModal depends on
        // that to rebuild the set.
        Checks.push_back(Check);
    }
    int Y = 16 + Rows * 20;
    // The lambdas capture Y by reference and place a control at its current value, so each advance
    // of Y between the calls begins a new row.
    auto AddCheck = [&](const char* Name, const char* Caption, bool Value, int X) {
        auto* Check = new TCheckBox(&Form);
        Check->SetParent(&Form);
        Check->SetName(QString::fromLatin1(Name));
        Check->SetCaption(QString::fromLatin1(Caption));
        Check->SetBounds(X, Y, 190, 17);
        Check->SetChecked(Value);
        return Check;
    };
    auto* Gutter = AddCheck("ckGutterVisible", "Gutter visible", Container.GutterVisible, 8);
    auto* Numbers = AddCheck("ckShowLineNumbers", "Show line numbers", Container.ShowLineNumbers, 208);
    Y += 22;
    auto* ReadOnly = AddCheck("ckReadOnly", "Read only", Container.ReadOnly, 8);
    auto* WantTabs = AddCheck("ckWantTabs", "Want tabs", Container.WantTabs, 208);
    Y += 26;
    auto AddNumber = [&](const char* Name, const char* Caption, Integer Value, int X) {
        auto* Label = new TLabel(&Form);
        Label->SetParent(&Form);
        Label->SetCaption(QString::fromLatin1(Caption));
        Label->SetBounds(X, Y + 3, 90, 17);
        auto* Edit = new TEdit(&Form);
        Edit->SetParent(&Form);
        Edit->SetName(QString::fromLatin1(Name));
        Edit->SetText(QString::number(Value));
        Edit->SetBounds(X + 95, Y, 60, 21);
        return Edit;
    };
    auto* Tab = AddNumber("eTabWidth", "Tab width:", Container.TabWidth, 8);
    auto* Edge = AddNumber("eRightEdge", "Right edge:", Container.RightEdge, 208);
    Y += 26;
    auto* Spacing = AddNumber("eLineSpacing", "Extra line spacing:", Container.ExtraLineSpacing, 8);
    Y += 34;
    auto AddButton = [&](const char* Name, const char* Caption, TModalResult Result, int X) {
        auto* Button = new TButton(&Form);
        Button->SetParent(&Form);
        Button->SetName(QString::fromLatin1(Name));
        Button->SetCaption(QString::fromLatin1(Caption));
        Button->SetModalResult(Result);
        Button->SetBounds(X, Y, 75, 25);
        return Button;
    };
    AddButton("btnOk", "OK", mrOk, 228)->SetDefault(true);
    AddButton("btnCancel", "Cancel", mrCancel, 312)->SetCancel(true);
    Form.SetClientWidth(408);
    Form.SetClientHeight(Y + 33);
    if (Form.ShowModal() != mrOk) {
        return false;
    }
    TSynEditorOptions Options;
    for (int I = 0; I < static_cast<int>(Checks.size()); ++I) {
        if (Checks[static_cast<size_t>(I)]->Checked()) {
            Options.Include(static_cast<TSynEditorOption>(I));
        }
    }
    // A number that does not read keeps the value it had.
    auto Number = [](TEdit* Edit, Integer Old, Integer Min) {
        bool Ok = false;
        const Integer Value = Edit->Text().trimmed().toInt(&Ok);
        // A value below the minimum is refused as well: 0 or "abc" as tab width both leave the old
        // width.
        return Ok && Value >= Min ? Value : Old;
    };
    Container.Options = Options;
    Container.TabWidth = Number(Tab, Container.TabWidth, 1);
    Container.RightEdge = Number(Edge, Container.RightEdge, 0);
    Container.ExtraLineSpacing = Number(Spacing, Container.ExtraLineSpacing, 0);
    Container.GutterVisible = Gutter->Checked();
    Container.ShowLineNumbers = Numbers->Checked();
    Container.ReadOnly = ReadOnly->Checked();
    Container.WantTabs = WantTabs->Checked();
    return true;
}

// --- the editor ---------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TSynEdit) {
    P.Strings("Lines", &TSynEdit::Lines);
    P.Boolean("ReadOnly", &TSynEdit::ReadOnly, &TSynEdit::SetReadOnly).Default(false);
    // The constructor sets the tab width of 8 on its own, so a different default has to be changed
    // in both places.
    P.Integer("TabWidth", &TSynEdit::TabWidth, &TSynEdit::SetTabWidth).Default(8);
    P.Integer("RightEdge", &TSynEdit::RightEdge, &TSynEdit::SetRightEdge).Default(80);
    P.Boolean("WantReturns", &TSynEdit::WantReturns, &TSynEdit::SetWantReturns).Default(true);
    P.Boolean("WantTabs", &TSynEdit::WantTabs, &TSynEdit::SetWantTabs).Default(false);
    P.Boolean("WordWrap", &TSynEdit::WordWrap, &TSynEdit::SetWordWrap).Default(false);
    P.Component("PopupMenu", &TSynEdit::PopupMenu, &TSynEdit::SetPopupMenu);
    P.Component("Highlighter", &TSynEdit::Highlighter, &TSynEdit::SetHighlighter);
    P.Component("SearchEngine", &TSynEdit::SearchEngine, &TSynEdit::SetSearchEngine);
    P.Event("OnChange", &TSynEdit::OnChange);
    P.Event("OnProcessUserCommand", &TSynEdit::OnProcessUserCommand);
    P.Event("OnReplaceText", &TSynEdit::OnReplaceText);
}

TSynEdit::TSynEdit(TComponent* AOwner)
    : TWinControl(AOwner),
      FSci(new QsciScintilla),
      FGutter(std::make_unique<TSynGutter>(*this)),
      FKeystrokes(std::make_unique<TSynEditKeyStrokes>()),
      FDefaultEngine(std::make_unique<TSynEditSearch>()) {
    FLines = std::make_unique<TSynEditLines>(*this);
    FSci->setUtf8(true);
    // New lines are typed as a single LF, the same form LfText gives to text set from code.
    FSci->setEolMode(QsciScintilla::EolUnix);
    // Scintilla keeps this index only on request. PositionOfIndex and IndexOfPosition query it and
    // depend on this call.
    FSci->SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
    FSci->setContextMenuPolicy(Qt::DefaultContextMenu);
    QObject::connect(FSci, &QsciScintilla::textChanged, FSci, rtl::EventSlot(this, [this] { DoChange(); }));
    QObject::connect(FSci, &QsciScintilla::linesChanged, FSci, [this] { FGutter->Apply(); });
    QObject::connect(FSci, &QsciScintilla::cursorPositionChanged, FSci,
                     rtl::EventSlot(this, [this] { CaretChanged(); }));
    QObject::connect(FSci, &QsciScintilla::modificationChanged, FSci,
                     rtl::EventSlot(this, [this](bool) { StatusChanged({scModified}); }));
    QObject::connect(FSci, &QsciScintillaBase::SCN_UPDATEUI, FSci, rtl::EventSlot(this, [this](int) {
                         // Overtype can also be toggled by Scintilla's own key handling, which
                         // does not pass through SetInsertMode. Comparing with the last reported
                         // mode on each update catches that and reports it once.
                         if (InsertMode() != FLastInsertMode) {
                             FLastInsertMode = InsertMode();
                             StatusChanged({scInsertMode});
                         }
                     }));
    QObject::connect(FSci, &QsciScintillaBase::SCN_MODIFYATTEMPTRO, FSci, rtl::EventSlot(this, [this] {
                         // Scintilla sends this before it rejects an edit of a read-only document
                         // and checks the flag again afterwards. If ModifyAttempt succeeds and the
                         // lock is lifted here, the keystroke that caused it still goes in.
                         if (!FReadOnly && ModifyAttempt()) {
                             ApplyReadOnly();
                         }
                     }));
    SetWidget(FSci);
    // In a Qt scroll area mouse events arrive at the viewport and not at the outer widget.
    SetMouseWidget(FSci->viewport());
    SetTabStop(true);
    SetColor(clWindow);
    // A code editor writes in a fixed-pitch face (changing the font clears ParentFont).
    Font()->SetName(QStringLiteral("Courier New"));
    Font()->SetSize(10);
    ApplyFont();
    ApplyOptions();
    SetTabWidth(8);
    FGutter->Apply();
    SetBounds(0, 0, 200, 150);
}

TSynEdit::~TSynEdit() {
    // The widget may already be gone by now, in which case FSci must not be used. The lexer is
    // detached before FLexer is destroyed with the other members, so the widget does not keep a
    // pointer to it.
    if (Widget() != nullptr) {
        // Nothing of the editor runs once its parts start going.
        QObject::disconnect(FSci, nullptr, nullptr, nullptr);
        FSci->setLexer(nullptr);
    }
    DetachWidget();
    // These components are not owned and may live longer than the editor; withdrawing the request
    // keeps them from notifying an object that no longer exists.
    if (FPopupMenu != nullptr) {
        FPopupMenu->RemoveFreeNotification(this);
    }
    if (FHighlighter != nullptr) {
        FHighlighter->RemoveFreeNotification(this);
    }
    if (FSearchEngine != nullptr) {
        FSearchEngine->RemoveFreeNotification(this);
    }
}

QString TSynEdit::GetText() const {
    return FSci->text();
}

void TSynEdit::SetWidgetText(const QString& Value) {
    // The loaded text is not a change to undo and leaves the editor unmodified.
    FSci->setText(LfText(Value));
    // The undo history is cleared before the save point is set, so the empty history becomes the
    // unmodified state. Setting the text still raises textChanged and therefore DoChange, which
    // TDBSynEdit takes into account.
    FSci->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    FSci->SendScintilla(Sci::SCI_SETSAVEPOINT);
}

void TSynEdit::DoChange() {
    OnChange(this);
}

void TSynEdit::SetReadOnly(bool Value) {
    const bool Mudou = FReadOnly != Value;
    FReadOnly = Value;
    // FReadOnly is only the wish of the program; the state of the widget comes from
    // DocumentReadOnly, which may keep the editor locked even when Value is false.
    ApplyReadOnly();
    if (Mudou)
        StatusChanged({scReadOnly});
}

bool TSynEdit::InsertMode() const {
    return FSci->SendScintilla(Sci::SCI_GETOVERTYPE) == 0;
}

void TSynEdit::SetInsertMode(bool Value) {
    if (Value == InsertMode())
        return;
    FSci->SendScintilla(Sci::SCI_SETOVERTYPE, Value ? 0UL : 1UL);
    // Remembered before the event goes out, so the check on SCN_UPDATEUI finds no difference and
    // does not report the same change again.
    FLastInsertMode = Value;
    StatusChanged({scInsertMode});
}

void TSynEdit::StatusChanged(TSynStatusChanges Changes) {
    OnStatusChange(this, Changes);
}

void TSynEdit::ApplyReadOnly() {
    FSci->setReadOnly(DocumentReadOnly());
}

bool TSynEdit::Modified() const {
    return FSci->isModified();
}

void TSynEdit::SetModified(bool Value) {
    FSci->setModified(Value);
}

void TSynEdit::SetOptions(TSynEditorOptions Value) {
    FOptions = Value;
    ApplyOptions();
}

// Maps the option set to widget settings. The whole set is applied each time, so switching an
// option off also restores its opposite.
void TSynEdit::ApplyOptions() {
    FSci->setAutoIndent(FOptions.Contains(eoAutoIndent));
    // Inverted: the option asks for spaces, the widget asks whether tabs are used.
    FSci->setIndentationsUseTabs(!FOptions.Contains(eoTabsToSpaces));
    FSci->setTabIndents(FOptions.Contains(eoTabIndent));
    const bool Special = FOptions.Contains(eoShowSpecialChars);
    FSci->setWhitespaceVisibility(Special ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    FSci->setEolVisibility(Special);
    FSci->setCaretWidth(FOptions.Contains(eoNoCaret) ? 0 : 1);
    // Scintilla's flag means "stop at the last line", hence 0 when scrolling past the end is
    // wanted.
    FSci->SendScintilla(Sci::SCI_SETENDATLASTLINE, FOptions.Contains(eoScrollPastEof) ? 0 : 1);
}

void TSynEdit::SetTabWidth(Integer Value) {
    FTabWidth = std::max<Integer>(1, Value);
    FSci->setTabWidth(FTabWidth);
}

void TSynEdit::SetRightEdge(Integer Value) {
    // Negative values become 0, and 0 hides the edge line.
    FRightEdge = std::max<Integer>(0, Value);
    FSci->setEdgeColumn(FRightEdge);
    FSci->setEdgeMode(FRightEdge > 0 ? QsciScintilla::EdgeLine : QsciScintilla::EdgeNone);
}

void TSynEdit::SetExtraLineSpacing(Integer Value) {
    FExtraLineSpacing = std::max<Integer>(0, Value);
    // The spacing is added below the text of each line, in pixels.
    FSci->setExtraDescent(FExtraLineSpacing);
}

void TSynEdit::SetWordWrap(bool Value) {
    FWordWrap = Value;
    FSci->setWrapMode(Value ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

bool TSynEdit::WantsKey(Word Key) const {
    return (Key == VK_RETURN && FWantReturns) || (Key == VK_TAB && FWantTabs);
}

void TSynEdit::FontChanged() {
    TWinControl::FontChanged();
    ApplyFont();
}

void TSynEdit::ApplyFont() {
    const QFont F = InPoints(Font()->ToQFont(), FSci);
    // This font serves text that has no lexer; with a lexer set, the styles below override it.
    FSci->setFont(F);
    FSci->setMarginsFont(F);
    if (FLexer != nullptr) {
        // The lexer's styles take the new font when it is set again.
        FLexer->RefreshFonts();
        FSci->setLexer(nullptr);
        FSci->setLexer(FLexer.get());
    }
    // Comes last, because the margin width is measured with the font just set.
    FGutter->Apply();
}

void TSynEdit::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu == Value) {
        return;
    }
    if (FPopupMenu != nullptr) {
        FPopupMenu->RemoveFreeNotification(this);
    }
    FPopupMenu = Value;
    if (Value != nullptr) {
        Value->FreeNotification(this);
    }
}

void TSynEdit::SetHighlighter(TSynCustomHighlighter* Value) {
    if (FHighlighter != nullptr) {
        FHighlighter->RemoveFreeNotification(this);
    }
    // The old lexer is taken off the widget, then destroyed, and only then replaced, since it
    // refers to the old highlighter. Setting the same highlighter again also builds a new lexer.
    FSci->setLexer(nullptr);
    FLexer.reset();
    FHighlighter = Value;
    if (Value != nullptr) {
        Value->FreeNotification(this);
        FLexer = std::make_unique<TLexer>(*this, *Value);
        FSci->setLexer(FLexer.get());
    } else {
        // Without a lexer the widget needs the editor's plain font again.
        ApplyFont();
    }
}

void TSynEdit::SetSearchEngine(TSynEditSearchCustom* Value) {
    if (FSearchEngine != nullptr) {
        FSearchEngine->RemoveFreeNotification(this);
    }
    FSearchEngine = Value;
    if (Value != nullptr) {
        Value->FreeNotification(this);
    }
}

// A component that was set here is being destroyed, so the pointer to it is dropped. One component
// is checked against each of the three fields.
void TSynEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FPopupMenu) {
        FPopupMenu = nullptr;
    }
    if (AComponent == FSearchEngine) {
        FSearchEngine = nullptr;
    }
    if (AComponent == FHighlighter) {
        // The lexer calls into the highlighter and must leave the widget first. The widget itself
        // may already have gone if the editor is being torn down.
        if (Widget() != nullptr) {
            FSci->setLexer(nullptr);
        }
        FLexer.reset();
        FHighlighter = nullptr;
    }
}

bool TSynEdit::WidgetEvent(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::ContextMenu && FPopupMenu != nullptr) {
        const QPoint At = static_cast<QContextMenuEvent*>(Event)->globalPos();
        FPopupMenu->SetPopupComponent(this);
        FPopupMenu->Popup(At.x(), At.y());
        // Reported as handled, so Scintilla's built-in context menu does not open as well.
        return true;
    }
    return TWinControl::WidgetEvent(Watched, Event);
}

void TSynEdit::KeyDown(Word& Key, TShiftState Shift) {
    TWinControl::KeyDown(Key, Shift);
    // The base class may have used up the key, which it signals by setting it to 0.
    if (Key == 0) {
        return;
    }
    const int Index = FKeystrokes->FindKeycode(Key, Shift);
    if (Index >= 0) {
        // Cleared before the command runs, so a bound key is consumed whatever the command does,
        // including one below ecUserFirst that CommandProcessor does not pass on.
        Key = 0;
        CommandProcessor(FKeystrokes->Items(Index).Command);
    }
}

void TSynEdit::CommandProcessor(TSynEditorCommand Command, QChar AChar, void* Data) {
    if (Command >= ecUserFirst) {
        OnProcessUserCommand(this, Command, AChar, Data);
    }
}

// Positions: Scintilla's are UTF-8 byte offsets; ours UTF-16 offsets into Text().

// Scintilla keeps each line's UTF-16 start (the line character index), so a position is found
// through its line without counting the text before it.
Integer TSynEdit::PositionOfIndex(Integer Index) const {
    if (Index <= 0) {
        return 0;
    }
    // Finds the line in the index, then counts on from its start. Take the lines "aé" and "b€c":
    // index 5 is on the second line, which starts at index 3 and byte 4. The 2 units left cover b
    // (1 byte) and the euro sign (3 bytes), giving byte 8.
    const auto Line = static_cast<Integer>(
        FSci->SendScintilla(Sci::SCI_LINEFROMINDEXPOSITION, Index, Sci::SC_LINECHARACTERINDEX_UTF16));
    const auto LineIndex = static_cast<Integer>(
        FSci->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, Line, Sci::SC_LINECHARACTERINDEX_UTF16));
    const auto Start = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_POSITIONFROMLINE, Line));
    const auto Next = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_POSITIONFROMLINE, Line + 1));
    // A negative answer means there is no such line, and the end of the document is used instead.
    const auto End = Next >= 0 ? Next : static_cast<Integer>(FSci->SendScintilla(Sci::SCI_GETLENGTH));
    const auto Units = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_COUNTCODEUNITS, Start, End));
    // An index at or beyond the end of the text gives the end position, so callers may pass a
    // value that is too large.
    if (Index - LineIndex >= Units) {
        return End;
    }
    return static_cast<Integer>(FSci->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, Start, Index - LineIndex));
}

Integer TSynEdit::IndexOfPosition(Integer Position) const {
    // The inverse of PositionOfIndex: the UTF-16 start of the line plus the units between the line
    // start and the position. Byte 8 in the example there gives 3 + 2 = 5.
    const auto Line = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_LINEFROMPOSITION, Position));
    const auto Start = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_POSITIONFROMLINE, Line));
    return static_cast<Integer>(
               FSci->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, Line, Sci::SC_LINECHARACTERINDEX_UTF16)) +
           static_cast<Integer>(FSci->SendScintilla(Sci::SCI_COUNTCODEUNITS, Start, Position));
}

Integer TSynEdit::PositionOfCoord(TBufferCoord Value) const {
    const auto Lines = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_GETLINECOUNT));
    const Integer Line = std::clamp<Integer>(Value.Line, 1, Lines) - 1;
    const auto Start = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_POSITIONFROMLINE, Line));
    const auto End = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_GETLINEENDPOSITION, Line));
    const auto Units = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_COUNTCODEUNITS, Start, End));
    // A character past the line's text gives its end, before the line break, so the position does
    // not spill into the next line. On an empty line this already applies to character 1. In
    // "é€x", character 3 lies 2 units in, at 2 + 3 = 5 bytes from the line start.
    if (Value.Char - 1 >= Units) {
        return End;
    }
    if (Value.Char <= 1) {
        return Start;
    }
    return static_cast<Integer>(FSci->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, Start, Value.Char - 1));
}

TBufferCoord TSynEdit::CoordOfPosition(Integer Position) const {
    const auto Line = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_LINEFROMPOSITION, Position));
    const auto Start = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_POSITIONFROMLINE, Line));
    return {static_cast<Integer>(FSci->SendScintilla(Sci::SCI_COUNTCODEUNITS, Start, Position)) + 1, Line + 1};
}

TBufferCoord TSynEdit::CaretXY() const {
    return CoordOfPosition(static_cast<Integer>(FSci->SendScintilla(Sci::SCI_GETCURRENTPOS)));
}

void TSynEdit::SetCaretXY(TBufferCoord Value) {
    FSci->SendScintilla(Sci::SCI_GOTOPOS, PositionOfCoord(Value));
    // Reports the move at once. Should the widget's own signal lead here too, the caret equals
    // FLastCaret and no second event is raised.
    CaretChanged();
}

void TSynEdit::CaretChanged() {
    const TBufferCoord Caret = CaretXY();
    TSynStatusChanges Changes;
    if (Caret.Char != FLastCaret.Char)
        Changes.Include(scCaretX);
    if (Caret.Line != FLastCaret.Line)
        Changes.Include(scCaretY);
    // Stored before the event, so a handler that moves the caret again is compared with the
    // current position.
    FLastCaret = Caret;
    if (!Changes.Empty())
        StatusChanged(Changes);
}

TBufferCoord TSynEdit::BlockBegin() const {
    return CoordOfPosition(static_cast<Integer>(FSci->SendScintilla(Sci::SCI_GETSELECTIONSTART)));
}

TBufferCoord TSynEdit::BlockEnd() const {
    return CoordOfPosition(static_cast<Integer>(FSci->SendScintilla(Sci::SCI_GETSELECTIONEND)));
}

void TSynEdit::SetBlockBegin(TBufferCoord Value) {
    const Integer P = PositionOfCoord(Value);
    // Collapses the selection to this point, so the beginning has to be set before the end; the
    // other order would lose the end.
    FSci->SendScintilla(Sci::SCI_SETSEL, P, P);
}

void TSynEdit::SetBlockEnd(TBufferCoord Value) {
    const auto Begin = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_GETSELECTIONSTART));
    FSci->SendScintilla(Sci::SCI_SETSEL, Begin, PositionOfCoord(Value));
}

bool TSynEdit::SelAvail() const {
    return FSci->SendScintilla(Sci::SCI_GETSELECTIONSTART) != FSci->SendScintilla(Sci::SCI_GETSELECTIONEND);
}

QString TSynEdit::SelText() const {
    return FSci->selectedText();
}

void TSynEdit::SetSelText(const QString& Value) {
    // Normalised like text that is loaded, so no CR enters the document from here.
    FSci->replaceSelectedText(LfText(Value));
}

Integer TSynEdit::SelStart() const {
    // An offset into Text() in UTF-16 units, the same measure the search engines use.
    return IndexOfPosition(static_cast<Integer>(FSci->SendScintilla(Sci::SCI_GETSELECTIONSTART)));
}

Integer TSynEdit::SelEnd() const {
    return IndexOfPosition(static_cast<Integer>(FSci->SendScintilla(Sci::SCI_GETSELECTIONEND)));
}

void TSynEdit::SetSelection(Integer Start, Integer End, bool CaretAtStart) {
    const Integer S = PositionOfIndex(Start);
    const Integer E = PositionOfIndex(End);
    if (CaretAtStart) {
        // The second argument of SCI_SETSEL is where the caret goes, so swapping the two puts it
        // at the start.
        FSci->SendScintilla(Sci::SCI_SETSEL, E, S);
    } else {
        FSci->SendScintilla(Sci::SCI_SETSEL, S, E);
    }
}

void TSynEdit::SelectAll() {
    FSci->selectAll(true);
}

QString TSynEdit::WordAtCursor() const {
    const auto Pos = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_GETCURRENTPOS));
    // The argument 1 makes Scintilla look for word characters only. If the caret touches no word,
    // start and end coincide and the result is empty.
    const auto Start = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_WORDSTARTPOSITION, Pos, 1));
    const auto End = static_cast<Integer>(FSci->SendScintilla(Sci::SCI_WORDENDPOSITION, Pos, 1));
    if (End <= Start) {
        return {};
    }
    return QString::fromUtf8(TextRange(*FSci, Start, End));
}

QString TSynEdit::LineText() const {
    int Line = 0;
    int Index = 0;
    FSci->getCursorPosition(&Line, &Index);
    QString Text = FSci->text(Line);
    // The text of a line comes with its line break; the last line has none and passes through
    // unchanged.
    while (Text.endsWith(QLatin1Char('\n')) || Text.endsWith(QLatin1Char('\r'))) {
        Text.chop(1);
    }
    return Text;
}

// Finds or replaces within the chosen range and returns the number of replacements, or 1 when it
// only selected a match, or 0 when there was nothing. All matches are collected up front from one
// copy of the text; an engine may throw on a bad pattern before anything is changed.
Integer TSynEdit::SearchReplace(const QString& ASearch, const QString& AReplace, TSynSearchOptions AOptions) {
    if (ASearch.isEmpty()) {
        return 0;
    }
    TSynEditSearchCustom* Engine = FSearchEngine != nullptr ? FSearchEngine : FDefaultEngine.get();
    Engine->SetPattern(ASearch, AOptions);
    const bool Backwards = AOptions.Contains(ssoBackwards);
    bool Replace = AOptions.Contains(ssoReplace);
    const QString Text = GetText();
    const auto Length = static_cast<Integer>(Text.size());
    const Integer SelFrom = SelStart();
    const Integer SelTo = SelEnd();
    Integer From = 0;
    Integer To = Length;
    // With an empty selection, ssoSelectedOnly has nothing to limit and the range is chosen as if
    // it had not been given.
    if (AOptions.Contains(ssoSelectedOnly) && SelFrom != SelTo) {
        From = SelFrom;
        To = SelTo;
    } else if (!AOptions.Contains(ssoEntireScope)) {
        // The range begins beyond the current selection in the search direction, so repeating a
        // search moves on from the match selected last instead of finding it again.
        if (Backwards) {
            To = SelFrom;
        } else {
            From = SelTo;
        }
    }
    std::vector<TSynEditSearchCustom::TMatch> Matches = Engine->FindAll(Text, From, To);
    if (Matches.empty()) {
        return 0;
    }
    if (Replace && DocumentReadOnly()) {
        // A bound editor may be changed once its dataset is editing; a read-only one only finds.
        if (!FReadOnly && ModifyAttempt()) {
            ApplyReadOnly();
        }
        // If the document is still locked, the call turns into a search that selects the match and
        // changes nothing.
        Replace = !DocumentReadOnly();
    }
    if (!Replace) {
        const auto& M = Backwards ? Matches.back() : Matches.front();
        // A backward search leaves the caret at the start of the match.
        SetSelection(M.Start, M.Start + M.Length, Backwards);
        return 1;
    }
    // Byte positions of the matches in the document as it is now.
    struct TPlace {
        TSynEditSearchCustom::TMatch Match;
        Integer Begin;
        Integer End;
    };
    std::vector<TPlace> Places;
    Places.reserve(Matches.size());
    Integer Index = 0;
    Integer Byte = 0;
    for (const auto& M : Matches) {
        // Both counters run forward together, so the text is measured just once; this needs
        // matches in ascending order and is why it happens before the reversal. In "é a é a" the
        // matches of "a" at indexes 2 and 6 get bytes 3 and 8.
        Byte += Utf8Length(Text, Index, M.Start);
        const Integer Begin = Byte;
        Byte += Utf8Length(Text, M.Start, M.Start + M.Length);
        Index = M.Start + M.Length;
        Places.push_back({M, Begin, Byte});
    }
    if (Backwards) {
        // From the last one back: a replacement moves nothing that is still to come.
        std::reverse(Places.begin(), Places.end());
    }
    const bool ReplaceAll = AOptions.Contains(ssoReplaceAll);
    bool Ask = AOptions.Contains(ssoPrompt);
    Integer Count = 0;
    Integer Delta = 0;
    // Groups all replacements into a single undo step.
    FSci->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    try {
        for (const TPlace& P : Places) {
            // Delta is how far earlier replacements moved the rest of the text. Replacing the
            // 1-byte "a" by a 3-byte word makes it 2, so a match computed at byte 8 is now at byte
            // 10. Going backwards it stays 0.
            const Integer Begin = P.Begin + Delta;
            const Integer End = P.End + Delta;
            // The match is selected before the handler is asked, so the user can see what the
            // question is about.
            FSci->SendScintilla(Sci::SCI_SETSEL, Begin, End);
            TSynReplaceAction Action = raReplace;
            if (Ask && OnReplaceText) {
                const TBufferCoord At = CoordOfPosition(Begin);
                OnReplaceText(this, ASearch, AReplace, At.Line, At.Char, Action);
            }
            if (Action == raCancel) {
                // Replacements already made are kept and counted.
                break;
            }
            if (Action == raReplaceAll) {
                Ask = false;
            }
            if (Action != raSkip) {
                // Given the original text and match, not the changed document, because the offsets
                // in P.Match are valid only there.
                const QByteArray With = Engine->Replacement(Text, P.Match, AReplace).toUtf8();
                FSci->SendScintilla(Sci::SCI_SETTARGETSTART, Begin);
                FSci->SendScintilla(Sci::SCI_SETTARGETEND, End);
                FSci->SendScintilla(Sci::SCI_REPLACETARGET, With.size(), With.constData());
                const Integer After = Begin + static_cast<Integer>(With.size());
                // The caret ends up on the side from which the search goes on: after the new text
                // going forward, before it going backward.
                FSci->SendScintilla(Sci::SCI_SETSEL, Backwards ? Begin : After, Backwards ? Begin : After);
                if (!Backwards) {
                    Delta += static_cast<Integer>(With.size()) - (End - Begin);
                }
                ++Count;
            }
            // Without ssoReplaceAll just the first place is handled, whether it was replaced or
            // skipped.
            if (!ReplaceAll) {
                break;
            }
        }
    } catch (...) {
        // The handler or the engine may throw. The undo group must be closed even then, or later
        // edits would be joined to it.
        FSci->SendScintilla(Sci::SCI_ENDUNDOACTION);
        throw;
    }
    FSci->SendScintilla(Sci::SCI_ENDUNDOACTION);
    return Count;
}

// --- data-bound editor ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDBSynEdit) {
    P.Component("DataSource", &TDBSynEdit::DataSource, &TDBSynEdit::SetDataSource);
    P.String("DataField", &TDBSynEdit::DataField, &TDBSynEdit::SetDataField);
}

TDBSynEdit::TDBSynEdit(TComponent* AOwner) : TSynEdit(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    // The link drives the editor: data or activation changes reload the text, a change of the edit
    // state updates the lock, and a request for the data writes the text into the field.
    FDataLink->OnDataChange = [this](TObject*) { LoadField(); };
    FDataLink->OnActiveChange = [this](TObject*) { LoadField(); };
    FDataLink->OnEditingChange = [this](TObject*) { ApplyReadOnly(); };
    FDataLink->OnUpdateData = [this](TObject*) {
        if (TField* F = Field()) {
            F->SetAsString(Text());
        }
    };
    // Needed here because virtual calls made during the base constructor do not reach the
    // DocumentReadOnly of this class.
    ApplyReadOnly();
}

TDBSynEdit::~TDBSynEdit() {
    // Done while the editor and its link still exist, because the callbacks use both.
    FDataLink->SetDataSource(nullptr);
}

void TDBSynEdit::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSourceOf(this, Value);
    LoadField();
}

void TDBSynEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TSynEdit::Notification(AComponent, Operation);
    // The link would otherwise go on pointing to a data source that is being destroyed.
    if (Operation == opRemove && AComponent == DataSource()) {
        FDataLink->SetDataSource(nullptr);
    }
}

void TDBSynEdit::Refresh() {
    LoadField();
}

void TDBSynEdit::LoadField() {
    // Without a field the editor is emptied.
    const QString Value = Field() != nullptr ? Field()->AsString() : QString();
    // Unchanged text stays (this also runs while a change waits for the edit state).
    if (Value != Text()) {
        // SetText raises DoChange, and without this flag loading a record would be reported to the
        // link as an edit by the user.
        FLoading = true;
        SetText(Value);
        FLoading = false;
    }
    // Runs even when the text stayed the same, since the field or its edit state may have changed.
    ApplyReadOnly();
}

bool TDBSynEdit::DocumentReadOnly() const {
    // Locked in three cases: the program asked for it, a field is bound but its dataset is not
    // being edited, or there is a data source without a usable field. With neither source nor
    // field it behaves as a plain editor.
    return TSynEdit::DocumentReadOnly() || (Field() != nullptr && !FDataLink->Editing()) ||
           (Field() == nullptr && DataSource() != nullptr);
}

bool TDBSynEdit::ModifyAttempt() {
    // Called when the user types into a locked editor: it asks the link to start editing. On
    // success the caller lifts the lock, the typed text goes in and DoChange marks the data as
    // modified; on failure the editor stays locked.
    return Field() != nullptr && FDataLink->Edit();
}

void TDBSynEdit::DoChange() {
    // Only a change made while editing, and not by LoadField, is reported to the link; the
    // OnChange event is raised in both cases.
    if (!FLoading && FDataLink->Editing()) {
        FDataLink->Modified();
    }
    TSynEdit::DoChange();
}
