// The caption language: the compiler of texts into token lists and the evaluator that turns
// them into the lines to print for the current record, page and totals.
#include <optional>

#include "core/nUtilConfig.h"
#include "platform/db/Fields.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "query/npqClass/npqNames.h"
#include "report/nrwClass.h"
#include "viewer/nBarcode_U.h"

namespace {

// Names in brackets and variable names are cut to this many characters.
constexpr Integer MaxReferenceName = 100;

// Depends on the enumerators' order: the totals have to stay together, with Sum first and Avg
// last. A kind inserted between them would be marked by the compiler and counted as data by
// PartHasData.
bool IsTotalKind(TnrwParseToken Kind) {
    return Kind >= nrwtkSum && Kind <= nrwtkAvg;
}

// Lists the types whose display text goes straight into the line. Memos and images have their own
// branches in ExecuteTokens, and a type in none of the three groups prints nothing.
bool IsDisplayKind(TFieldType Type) {
    switch (Type) {
        case ftString:
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftBoolean:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftAutoInc:
        case ftFixedChar:
        case ftWideString:
        case ftLargeint:
        case ftTimeStamp:
        case ftFMTBcd:
        case ftFixedWideChar:
        case ftLongWord:
        case ftShortint:
        case ftByte:
        case ftSingle:
        case ftExtended:
            return true;
        default:
            return false;
    }
}

bool IsMemoKind(TFieldType Type) {
    return Type == ftMemo || Type == ftFmtMemo || Type == ftOraClob || Type == ftWideMemo;
}

// One leading and one trailing single quote removed.
QString StripQuotes(QString Text) {
    if (Text.startsWith(u'\'')) {
        Text.remove(0, 1);
    }
    // A text that is a single quote is already empty here, so nothing is removed twice. A pair of
    // quotes gives an empty text, which is how a caption can pass an empty argument.
    if (Text.endsWith(u'\'')) {
        Text.chop(1);
    }
    return Text;
}

}  // namespace

// ---- Compiler -----------------------------------------------------------------------------------

const std::array<TnrwTokenKeyword, 13>& TnrwReport::TokenKeywords() {
    // Keyword takes the first entry that matches as a prefix, so VAREXE has to precede VAR;
    // otherwise @VAREXE( would match VAR and fail on the missing parenthesis. The number must
    // equal the name's length. The flag asks for one bracketed field in parentheses; both VAR
    // forms leave it off because Variable reads their arguments.
    static const std::array<TnrwTokenKeyword, 13> Table{{
        {QLatin1String("ISDATA"), 6, false, nrwtkIsData},
        {QLatin1String("DATE"), 4, false, nrwtkDate},
        {QLatin1String("TIME"), 4, false, nrwtkTime},
        {QLatin1String("PAGENO"), 6, false, nrwtkPageNo},
        {QLatin1String("PAGECOUNT"), 9, false, nrwtkPageCount},
        {QLatin1String("SUM"), 3, true, nrwtkSum},
        {QLatin1String("MIN"), 3, true, nrwtkMin},
        {QLatin1String("MAX"), 3, true, nrwtkMax},
        {QLatin1String("AVG"), 3, true, nrwtkAvg},
        {QLatin1String("COUNT"), 5, true, nrwtkCount},
        {QLatin1String("PERCENT"), 7, true, nrwtkPercent},
        {QLatin1String("VAREXE"), 6, false, nrwtkVarExe},
        {QLatin1String("VAR"), 3, false, nrwtkVar},
    }};
    return Table;
}

// Tries fields, then parameters, then model variables, and the first hit wins, so a field hides a
// parameter of the same name. Tab is set only for a field; for the other two it stays -1 and Index
// alone identifies the target.
TnrwParseToken TnrwReport::ResolveReference(const QString& Name, bool OnlyFields, SmallInt& Tab, Integer& Index) {
    // The round trip through the code page gives the name the form that code page can hold before
    // it's compared.
    const QString Key = rtl::codepage::Decode(rtl::codepage::Encode(Name.left(MaxReferenceName)));
    Tab = -1;
    Index = 0;
    const bool HasCursor = UseTable() == nrwQuery || (UseTable() == nrwCursor && DataModel() != nullptr);
    if (HasCursor) {
        SmallInt T = -1;
        SmallInt F = -1;
        {
            TnpqQuietLookup Quiet(ShowError);
            TabFieldIndex(Key, T, F);
        }
        // The local pair keeps a half-successful lookup from reaching the caller's Tab and Index.
        if (T >= 0 && F >= 0) {
            Tab = T;
            Index = F;
            return nrwtkField;
        }
    }
    // Totals such as @SUM([x]) ask for fields only, since their token must carry a table and field
    // index. A parameter name there ends as an unknown field.
    if (OnlyFields) {
        return nrwtkNone;
    }
    if (TnpqPowerParam* P = Params()) {
        Integer Found = -1;
        {
            TnpqQuietLookup Quiet(P->ShowError);
            Found = P->GetParamAliasIndex(Key, false);
        }
        if (Found >= 0) {
            Index = Found;
            return nrwtkParam;
        }
    }
    if (TnpqModel* Model = DataModel()) {
        const Integer Found = Model->VariableIndex(Key);
        if (Found >= 0) {
            Index = Found;
            return nrwtkVar;
        }
    }
    return nrwtkNone;
}

// Flags the figures to be gathered for a field in FTotals. A table or field outside the allocated
// totals is ignored, and flags are only switched on here, so several captions can ask for
// different totals of one field.
void TnrwReport::MarkTotalNeed(TnrwParseToken Kind, SmallInt Tab, Integer Fld) {
    if (Tab < 0 || Fld < 0 || static_cast<std::size_t>(Tab) >= FTotals.size()) {
        return;
    }
    std::vector<TnrwTotalField>& Fields = FTotals[static_cast<std::size_t>(Tab)];
    if (static_cast<std::size_t>(Fld) >= Fields.size()) {
        return;
    }
    TnrwTotalField& D = Fields[static_cast<std::size_t>(Fld)];
    switch (Kind) {
        case nrwtkSum:
            D.NeedSum = true;
            break;
        case nrwtkMin:
            D.NeedMin = true;
            break;
        case nrwtkMax:
            D.NeedMax = true;
            break;
        case nrwtkCount:
            D.NeedCount = true;
            break;
        // An average is worked out from a sum and a count, so both are requested.
        case nrwtkAvg:
            D.NeedSum = true;
            D.NeedCount = true;
            break;
        default:
            break;
    }
}

// The scanner of one text. Positions kept in tokens are 1-based; the scan itself is 0-based.
class TnrwTokenCompiler {
public:
    TnrwTokenCompiler(TnrwReport& Report, TnrwTokenList& Tokens) : R(Report), L(Tokens) {}

    // Returns how many records at the front of the list are valid. After an error that is exactly
    // one, the error token; without lines it's zero.
    Integer Run(const TStrings& Lines) {
        for (Integer I = 0; I < Lines.Count(); ++I) {
            if (!CompileLine(Lines.Strings(I), I)) {
                return N;
            }
        }
        // An @IsData part may run over several lines, so a missing end is known only after the
        // last one. The error points back at the saved position of the opening.
        if (InIsData) {
            Fail(8, IsDataLine, IsDataStart, IsDataLength);
            return N;
        }
        if (N > 0) {
            L[static_cast<std::size_t>(N - 1)].LineEnd = true;
        }
        return N;
    }

private:
    TnrwReport& R;
    TnrwTokenList& L;
    // The list may be longer than N, because records from an earlier compilation are reused rather
    // than removed. Readers must go by the returned count, not by the list's size.
    Integer N = 0;
    bool InIsData = false;
    Integer IsDataLine = 0;
    Integer IsDataStart = 0;
    Integer IsDataLength = 0;
    QString S;
    Integer Len = 0;
    Integer Line = 0;
    Integer Lit = -1;  // start of the pending literal, -1 when none

    void Put(const TnrwTokenRecord& Token) {
        if (static_cast<std::size_t>(N) < L.size()) {
            L[static_cast<std::size_t>(N)] = Token;
        } else {
            L.push_back(Token);
        }
        ++N;
    }

    void Emit(TnrwParseToken Kind, Integer Start, Integer Length, SmallInt Table = -1, Integer Field = 0,
              bool InArgs = false) {
        Put({Kind, Line, Start, Length, Table, Field, false, InArgs});
    }

    // The error token replaces everything emitted so far.
    bool Fail(Integer Code, Integer ErrLine, Integer Start, Integer Length) {
        // Resetting N first makes Put write the error to position 0, so the evaluator meets it
        // before anything else. The constant false lets callers leave with a single return.
        N = 0;
        Put({nrwtkError, ErrLine, Start, Length, -1, Code, true, false});
        return false;
    }

    bool FailHere(Integer Code, Integer Start, Integer Length) { return Fail(Code, Line, Start, Length); }

    // Ends the pending literal just before index End; without one, nothing is emitted. In "ab[c]"
    // Lit is 0 and End is 2, which gives a text token with Start 1 and Length 2.
    void Flush(Integer End, bool InArgs = false) {
        if (Lit >= 0 && End > Lit) {
            Emit(nrwtkText, Lit + 1, End - Lit, -1, 0, InArgs);
        }
        Lit = -1;
    }

    // The keyword right after an "@" at index At, or nullptr.
    const TnrwTokenKeyword* Keyword(Integer At) const {
        // Only a prefix is compared, ignoring case, with no check that the word ends there:
        // "@dated" gives the date followed by the literal "d".
        for (const TnrwTokenKeyword& K : TnrwReport::TokenKeywords()) {
            if (At + K.Length <= Len &&
                QStringView(S).mid(At, K.Length).compare(K.Name, Qt::CaseInsensitive) == 0) {
                return &K;
            }
        }
        return nullptr;
    }

    // Scans one line, collecting plain characters as a literal that is flushed before each
    // construct. "Total: @SUM([Price])" gives a text token with Start 1 and Length 7, then a sum
    // token with Start 8 and Length 13.
    bool CompileLine(const QString& Text, Integer Index) {
        S = Text;
        Len = static_cast<Integer>(S.size());
        Line = Index;
        Lit = -1;
        if (Len == 0) {
            // An empty line still needs a token, as the evaluator ends a line only on one marked
            // LineEnd; without it blank lines would vanish from the print.
            Emit(nrwtkNone, 1, 0);
            L[static_cast<std::size_t>(N - 1)].LineEnd = true;
            return true;
        }
        Integer J = 0;
        while (J < Len) {
            const QChar C = S[J];
            if (C == u'[') {
                Flush(J);
                // J serves both as start and as result. This works because Reference takes At by
                // value and writes Next only on success.
                if (!Reference(J, false, false, J)) {
                    return false;
                }
                continue;
            }
            if (C == u']') {
                return FailHere(3, J + 1, 1);
            }
            // Outside an @IsData part a tilde is ordinary text and falls through to the literal.
            if (C == u'~' && InIsData) {
                Flush(J);
                Emit(nrwtkIsDataEnd, J + 1, 1);
                InIsData = false;
                ++J;
                continue;
            }
            if (C == u'@') {
                // Only an "@" at the very end of a line is an error. Elsewhere one with no keyword
                // after it stays literal, as in "a@b".
                if (J == Len - 1) {
                    return FailHere(1, J + 1, 1);
                }
                if (const TnrwTokenKeyword* K = Keyword(J + 1)) {
                    Flush(J);
                    if (!KeywordToken(*K, J, J)) {
                        return false;
                    }
                    continue;
                }
            }
            if (Lit < 0) {
                Lit = J;
            }
            ++J;
        }
        Flush(Len);
        // A line that isn't empty has produced at least one token by now, a literal or a
        // construct, so N - 1 is a valid index.
        L[static_cast<std::size_t>(N - 1)].LineEnd = true;
        return true;
    }

    // A "[" at At: the name up to "]", resolved; Next is the index after "]".
    bool Reference(Integer At, bool InArgs, bool OnlyFields, Integer& Next) {
        Integer K = At + 1;
        for (; K < Len; ++K) {
            const QChar C = S[K];
            if (C == u']') {
                break;
            }
            // These characters show that the bracket was never closed. Among arguments the
            // separators ")" and ";" count, otherwise the end of an open @IsData part or a new
            // keyword. For "[ab[c]" the scan stops at index 3 and the error covers "[ab".
            const bool Special = C == u'[' ||
                                 (InArgs ? (C == u')' || C == u';')
                                         : ((C == u'~' && InIsData) || (C == u'@' && Keyword(K + 1) != nullptr)));
            if (Special) {
                return FailHere(4, At + 1, K - At);
            }
        }
        if (K >= Len) {
            return FailHere(4, At + 1, Len - At);
        }
        const Integer NameLength = K - At - 1;
        SmallInt Tab = -1;
        Integer Index = 0;
        const TnrwParseToken Kind = R.ResolveReference(S.mid(At + 1, NameLength), OnlyFields, Tab, Index);
        if (Kind == nrwtkNone) {
            // The position covers the name without its brackets, because ErrorText cuts the name
            // out of the source text with it.
            return FailHere(2, At + 2, NameLength);
        }
        // A variable named among the arguments is no argument itself.
        Emit(Kind, At + 2, NameLength, Tab, Index, InArgs && Kind != nrwtkVar);
        Next = K + 1;
        return true;
    }

    // An "@" at At followed by the keyword K; Next is the index after the construct.
    bool KeywordToken(const TnrwTokenKeyword& K, Integer At, Integer& Next) {
        const Integer After = At + 1 + K.Length;
        const Integer WordLength = 1 + K.Length;
        switch (K.Token) {
            case nrwtkIsData:
                // Parts can't be nested: a single flag tracks the open part, and PartHasData takes
                // the first end token it meets as the match.
                if (InIsData) {
                    return FailHere(9, At + 1, WordLength);
                }
                if (After >= Len || S[After] != u'~') {
                    return FailHere(7, At + 1, WordLength);
                }
                // The token includes the opening tilde, hence the + 1. The closing tilde gets its
                // own token, which the evaluator jumps to when the part has no data.
                Emit(nrwtkIsData, At + 1, WordLength + 1);
                InIsData = true;
                IsDataLine = Line;
                IsDataStart = At + 1;
                IsDataLength = WordLength + 1;
                Next = After + 1;
                return true;
            case nrwtkVar:
            case nrwtkVarExe:
                return Variable(K.Token, At, After, Next);
            default:
                break;
        }
        if (!K.HasArgs) {
            Emit(K.Token, At + 1, WordLength);
            // Records on the report that some text prints the number of pages; CompileStrings
            // clears the flag before compiling.
            if (K.Token == nrwtkPageCount) {
                R.IsPageCount = true;
            }
            Next = After;
            return true;
        }
        // The parenthesis, bracket and closing parenthesis must follow one another directly. A
        // space, as in "@SUM( [x])", is an error.
        if (After >= Len || S[After] != u'(') {
            return FailHere(5, At + 1, WordLength);
        }
        const Integer Open = After + 1;
        if (Open >= Len || S[Open] != u'[') {
            return FailHere(3, Open + 1, 1);
        }
        // The field token is emitted by Reference; it becomes the keyword's token.
        Integer Close = Open;
        // An index is kept rather than a reference to the record, since Emit may grow the list and
        // move its records.
        const Integer Before = N;
        if (!Reference(Open, false, true, Close)) {
            return false;
        }
        if (Close >= Len || S[Close] != u')') {
            return FailHere(6, Close + 1, 1);
        }
        // Table and Field stay as Reference resolved them; only the kind and the extent change, so
        // that the token spans the text from "@" to ")".
        TnrwTokenRecord& T = L[static_cast<std::size_t>(Before)];
        T.Kind = K.Token;
        T.Start = At + 1;
        T.Length = Close - At + 1;
        if (IsTotalKind(K.Token)) {
            R.MarkTotalNeed(K.Token, T.Table, T.Field);
        }
        Next = Close + 1;
        return true;
    }

    // The name runs to the first ")" or ";". It's looked up before the end of the construct is
    // checked, so an unknown name is reported even when the parenthesis is missing too. Without a
    // data model every variable is unknown.
    bool Variable(TnrwParseToken Kind, Integer At, Integer After, Integer& Next) {
        if (After >= Len || S[After] != u'(') {
            return FailHere(5, At + 1, After - At);
        }
        Integer K = After + 1;
        while (K < Len && S[K] != u')' && S[K] != u';') {
            ++K;
        }
        const QString Name = S.mid(After + 1, K - After - 1).left(MaxReferenceName);
        TnpqModel* Model = R.DataModel();
        const Integer Index = Model != nullptr ? Model->VariableIndex(Name) : -1;
        if (Index < 0) {
            // Start falls on the "(" and the length counts it as well; ErrorText steps over that
            // character before it shows the name.
            return FailHere(10, After + 1, K - After);
        }
        if (K >= Len) {
            return FailHere(6, Len, 1);
        }
        // The variable's own token isn't marked InArgs; the argument tokens after it are. For
        // "@VAR(x;a)" it covers "@VAR(x", with Length 6.
        Emit(Kind, At + 1, K - At, -1, Index);
        if (S[K] == u')') {
            Next = K + 1;
            return true;
        }
        return Arguments(K + 1, Next);
    }

    // Arguments after "VAR(name;": literal texts and bracketed references up to ")".
    bool Arguments(Integer From, Integer& Next) {
        // Quotes have no meaning to this scan, so a ";" or ")" inside them still ends the
        // argument. Two separators in a row produce no token and thus no argument; an empty one
        // has to be written as two quotes.
        Lit = -1;
        Integer M = From;
        while (M < Len) {
            const QChar C = S[M];
            if (C == u'[') {
                Flush(M, true);
                if (!Reference(M, true, false, M)) {
                    return false;
                }
                // A reference has to be a whole argument: "[a]b" is refused because a separator or
                // the closing parenthesis must follow the bracket.
                if (M >= Len || (S[M] != u';' && S[M] != u')')) {
                    return FailHere(6, M + 1, 1);
                }
                continue;
            }
            if (C == u']') {
                return FailHere(3, M + 1, 1);
            }
            if (C == u';') {
                Flush(M, true);
                ++M;
                continue;
            }
            if (C == u')') {
                Flush(M, true);
                Next = M + 1;
                return true;
            }
            if (Lit < 0) {
                Lit = M;
            }
            ++M;
        }
        return FailHere(6, Len, 1);
    }
};

// Each call uses a new compiler, so an unfinished @IsData part in one text can't affect the next.
// For null lines the list is left alone and the count is 0.
Integer TnrwReport::ParseTokens(const TStrings* Lines, TnrwTokenList& Tokens) {
    if (Lines == nullptr) {
        return 0;
    }
    return TnrwTokenCompiler(*this, Tokens).Run(*Lines);
}

// With bSetup every item is compiled, otherwise only those whose Tag is 1, and the Tag returns to
// 0 afterwards. The page break key and the attributes are compiled on every call.
void TnrwReport::CompileStrings(bool bSetup) {
    IsPageCount = false;
    const auto CompileOne = [this](const QString& Text, TnrwTokenList& Tokens) {
        // FInput is only a one-line buffer here and is overwritten by each text. Tokens store
        // positions, not text, so the matching source must be in FInput again when they're
        // evaluated.
        FInput->Clear();
        FInput->Add(Text);
        return ParseTokens(FInput.get(), Tokens);
    };
    FChaveQuebraPaginaTokenCount = CompileOne(ChaveQuebraPagina(), FChaveQuebraPaginaTokens);
    FAtributosConfig = PegarAtributosConfig();
    FAtributosTokenCount = CompileOne(FAtributosConfig, FAtributosTokens);
    for (TnpqObject* Item : FObjects) {
        if (!bSetup && Item->Tag() != 1) {
            continue;
        }
        if (auto* Memo = dynamic_cast<TnpqMemo*>(Item)) {
            Memo->TokenCount = ParseTokens(Memo->Memo(), Memo->Tokens);
        } else if (auto* Label = dynamic_cast<TnpqLabel*>(Item)) {
            Label->TokenCount = CompileOne(Label->Caption(), Label->Tokens);
        } else if (auto* Rich = dynamic_cast<TnpqRichText*>(Item)) {
            Rich->TokenCount = ParseTokens(Rich->Memo(), Rich->Tokens);
        } else if (auto* Barcode = dynamic_cast<TnpqBarcode*>(Item)) {
            Barcode->TokenCount = CompileOne(Barcode->Barcode()->Bar_Caption, Barcode->Tokens);
        } else {
            // Items without text skip the Tag reset below and keep their mark.
            continue;
        }
        Item->SetTag(0);
    }
}

// ---- Evaluator ----------------------------------------------------------------------------------

QString TnrwReport::InputText(const TnrwTokenRecord& Token) const {
    // A token whose line FInput doesn't have yields an empty text. Start is 1-based, hence the - 1
    // for mid.
    if (Token.Line < 0 || Token.Line >= FInput->Count()) {
        return {};
    }
    return FInput->Strings(Token.Line).mid(Token.Start - 1, Token.Length);
}

// In an error token Field holds the error code instead of an index. Names are read from FInput, so
// it must still hold the text that was compiled.
QString TnrwReport::ErrorText(const TnrwTokenRecord& Token) const {
    QString Words;
    switch (Token.Field) {
        case 1:
            Words = QStringLiteral("Nome da função inválido");
            break;
        case 2:
            Words = InputText(Token) + QStringLiteral(" é um nome de campo inválido");
            break;
        case 9:
            Words = QStringLiteral("Uma função de @IsData não pode ser usada dentro de uma função de @IsData");
            break;
        case 10: {
            TnrwTokenRecord Name = Token;
            Name.Start += 1;
            Name.Length -= 1;
            Words = InputText(Name) + QStringLiteral(" é uma variável inválida");
            break;
        }
        default: {
            const Integer Code = Token.Field;
            // The remaining codes come in pairs, odd for a missing opening and even for a missing
            // end: 3 and 4 for brackets, 5 and 6 for parentheses, 7 and 8 for the tilde. Code 6
            // gives "Fechando Parênteses esta faltando".
            const bool Opening = Code == 3 || Code == 5 || Code == 7;
            const QString What = Code <= 4   ? QStringLiteral("Campo bracket")
                                 : Code <= 6 ? QStringLiteral("Parênteses")
                                             : QStringLiteral("Delimitador de @IsData ( ~ )");
            Words = (Opening ? QStringLiteral("Abrindo ") : QStringLiteral("Fechando ")) + What +
                    QStringLiteral(" esta faltando");
            break;
        }
    }
    QString Text = QStringLiteral("#Erro ") + Words;
    // The line is named only when the text has more than one, and not for the two tilde errors.
    // Stored lines count from 0, hence the + 1.
    if (FInput->Count() >= 2 && Token.Field != 7 && Token.Field != 8) {
        Text += QStringLiteral(" (linha %1)").arg(Token.Line + 1);
    }
    return Text;
}

// A missing parameter list, an index out of range and a missing item all give an empty text.
QString TnrwReport::ParamText(Integer Index) const {
    TnpqPowerParam* P = Params();
    TnpqParamItem* Item = P != nullptr && Index >= 0 && Index < P->Count() ? P->Params(Index) : nullptr;
    return Item != nullptr ? Item->Value() : QString();
}

// In cursor mode the model supplies the text; otherwise it comes from the field, formatted by the
// model if there is one. ExecuteTokens doesn't call this when the report has no data source, as
// there would be no field to read.
QString TnrwReport::FieldDisplayText(SmallInt Tab, Integer Fld) {
    if (UseTable() == nrwCursor) {
        return DataModel() != nullptr ? DataModel()->TabDisplayText(Tab, Fld) : QString();
    }
    TField* Field = TabField(Tab, Fld);
    return DataModel() != nullptr ? DataModel()->QueDisplayText(Field) : Field->DisplayText();
}

bool TnrwReport::FieldIsNull(SmallInt Tab, Integer Fld) {
    switch (UseTable()) {
        case nrwCursor:
            return DataModel() == nullptr || DataModel()->TabIsNull(Tab, Fld);
        case nrwQuery:
            return TabField(Tab, Fld)->IsNull();
        case nrwOnlyDLL:
            break;
    }
    // A report fed only by code has no fields, so each one counts as null.
    return true;
}

// Tells whether an @IsData part has anything to show. A field that isn't null, a parameter that
// isn't blank or any total counts; literals, dates, page numbers and variables don't. End receives
// the closing token's index, or the last index if none is found.
bool TnrwReport::PartHasData(const TnrwTokenList& Tokens, Integer From, Integer Count, Integer& End) {
    bool Data = false;
    End = Count - 1;
    for (Integer I = From; I < Count; ++I) {
        const TnrwTokenRecord& T = Tokens[static_cast<std::size_t>(I)];
        if (T.Kind == nrwtkIsDataEnd) {
            End = I;
            break;
        }
        // The scan goes on after data is found, because End still has to be located.
        if (Data) {
            continue;
        }
        if (T.Kind == nrwtkField) {
            Data = UseTable() != nrwOnlyDLL && !FieldIsNull(T.Table, T.Field);
        } else if (T.Kind == nrwtkParam) {
            Data = !rtl::Trim(ParamText(T.Field)).isEmpty();
        } else if (IsTotalKind(T.Kind)) {
            Data = true;
        }
    }
    return Data;
}

// Fills FOutput with the finished lines and returns whether the item is to be treated as
// multi-line. The source text must be in FInput beforehand, as literal tokens are read from it.
bool TnrwReport::ExecuteTokens(const TnrwTokenList& Tokens, Integer Count, TnpqObject* Item) {
    FOutput->Clear();
    const bool RichText = Item != nullptr && Item->ObjectType() == npqObjectRichText;
    bool Multi = RichText || (Item != nullptr && Item->ObjectType() == npqObjectMemo);
    // Keeps the loop inside the list if the stored count is larger than the list it comes with.
    Count = std::min<Integer>(Count, static_cast<Integer>(Tokens.size()));

    QString Line;
    // Turns false once a memo field has written its own lines; tokens after it then add nothing to
    // the output.
    bool Output = true;
    bool VarPending = false;
    bool VarExecuted = false;
    Integer VarIndex = 0;
    QStringList Args;
    for (Integer I = 0; I < Count; ++I) {
        const TnrwTokenRecord* T = &Tokens[static_cast<std::size_t>(I)];
        QString Text;
        // Only literal texts are written as they are in the attributes' JSON.
        bool Literal = false;
        switch (T->Kind) {
            case nrwtkText:
                Text = InputText(*T);
                Literal = true;
                break;
            case nrwtkParam:
                Text = ParamText(T->Field);
                break;
            case nrwtkDate:
            case nrwtkTime:
            case nrwtkPageNo:
            case nrwtkPageCount:
            case nrwtkSum:
            case nrwtkCount:
            case nrwtkMin:
            case nrwtkMax:
            case nrwtkAvg:
                Text = ReadValue(T->Kind, T->Table, static_cast<SmallInt>(T->Field));
                break;
            case nrwtkField: {
                // Leaves the text empty, but the token still passes through the code below, so its
                // line is ended as usual.
                if (UseTable() == nrwOnlyDLL) {
                    break;
                }
                const TFieldType Type = TabDataType(T->Table, T->Field);
                if (IsDisplayKind(Type)) {
                    Text = FieldDisplayText(T->Table, T->Field);
                } else if (Type == ftBlob || Type == ftGraphic || Type == ftOraBlob) {
                    // An image field adds no text. On a normal drawing pass its picture is loaded
                    // and, for a label, saved with it; an exception replaces the line collected so
                    // far with its message.
                    if (IsDrawNormal && Item != nullptr) {
                        try {
                            auto* Label = dynamic_cast<TnpqLabel*>(Item);
                            if (LoadDataImage(T->Table, T->Field) && Label != nullptr) {
                                SaveDbImage(Label);
                            }
                        } catch (const Exception& E) {
                            Line = QStringLiteral("#Erro: ") + E.Message();
                        }
                    }
                } else if (IsMemoKind(Type)) {
                    try {
                        const QString Value =
                            UseTable() == nrwCursor ? TabAsString(T->Table, T->Field) : TabField(T->Table, T->Field)->AsString();
                        // For JSON the memo stays one string with its line breaks, which are dealt
                        // with by the escaping at the end of the loop.
                        if (FEscaparJson) {
                            Text = Value;
                            break;
                        }
                        FTempList->SetText(Value);
                        if (FTempList->Count() == 0) {
                            break;
                        }
                        // A variable's argument has to be one string, so the memo isn't spread
                        // over output lines. The chop removes the two-character line break that
                        // ends the list's text.
                        if (VarPending && UseTable() == nrwQuery) {
                            Text = FTempList->Text();
                            Text.chop(2);
                            break;
                        }
                        // The memo's first line continues the text already collected. "Obs: [M]"
                        // with a memo of "a" and "b" prints "Obs: a" and then "b".
                        FOutput->Add(Line + FTempList->Strings(0));
                        for (Integer K = 1; K < FTempList->Count(); ++K) {
                            FOutput->Add(FTempList->Strings(K));
                        }
                        Line.clear();
                        Multi = true;
                        Output = false;
                    } catch (const Exception& E) {
                        Line = QStringLiteral("#Erro: ") + E.Message();
                    }
                }
                break;
            }
            case nrwtkIsData: {
                Integer End = I;
                // Without data the loop jumps to the closing token. For "@IsData~Tel: [F]~" with F
                // null, that is from token 0 to token 3, so the literal goes unprinted too.
                if (!PartHasData(Tokens, I, Count, End)) {
                    I = End;
                    // T must follow the jump because LineEnd is read from it below; otherwise a
                    // line that ends with the skipped part would never be written.
                    T = &Tokens[static_cast<std::size_t>(I)];
                }
                break;
            }
            case nrwtkVar:
            case nrwtkVarExe:
                // The call is only prepared here. It runs further down, once the last argument
                // token has been evaluated.
                VarPending = true;
                VarExecuted = T->Kind == nrwtkVarExe;
                VarIndex = T->Field;
                Args.clear();
                break;
            case nrwtkError:
                FOutput->Add(ErrorText(*T));
                // An error token stands alone in its list, so nothing else is left to evaluate.
                return Multi;
            default:
                break;
        }
        if (VarPending) {
            if (T->InArgs) {
                Args << StripQuotes(Text);
            }
            // While the next token is still an argument, nothing is printed. For "@VAR(x;a;[b])"
            // the variable is called at the third token, which also carries the LineEnd mark if
            // the construct closes the line.
            if (I + 1 < Count && Tokens[static_cast<std::size_t>(I + 1)].InArgs) {
                continue;
            }
            Text = DataModel() != nullptr ? DataModel()->VariableText(VarIndex, !VarExecuted, Args) : QString();
            // The last argument may have been a literal, but the variable's result is data and has
            // to be escaped in JSON.
            Literal = false;
            VarPending = false;
            Args.clear();
        }
        if (Output) {
            // Literals form the JSON structure itself, and escaping them would break its quotes;
            // only inserted values are escaped.
            Line += FEscaparJson && !Literal ? nrwClass::EscaparTextoJson(Text) : Text;
            if (T->LineEnd) {
                FOutput->Add(Line);
                Line.clear();
            }
        }
    }
    // Setting the list from its own text splits values that contain line breaks into separate
    // lines. Other items keep such a value as one entry.
    if (Multi) {
        const QString Whole = FOutput->Text();
        FOutput->SetText(Whole);
    }
    return Multi;
}

QString TnrwReport::ReadValue(TnrwParseToken eToken, SmallInt iTable, SmallInt iField) {
    // Stands in for the model's display settings when there is no model, so date and time still
    // have a format.
    static const TnpqDisplay Defaults;
    const TnpqDisplay& Display = DataModel() != nullptr ? *DataModel()->Display() : Defaults;
    switch (eToken) {
        case nrwtkDate: {
            TnConfig& Config = nUtilConfig::nConfig();
            // A date fixed in the configuration takes the place of today's, and the time below
            // follows the same switch, so both come from one source.
            return rtl::FormatDateTime(Display.FormatDate, Config.EhDataFixa() ? Config.DataFixaData() : rtl::Date());
        }
        case nrwtkTime: {
            TnConfig& Config = nUtilConfig::nConfig();
            return rtl::FormatDateTime(Display.FormatTime, Config.EhDataFixa() ? Config.DataFixaHora() : rtl::Time());
        }
        case nrwtkPageNo:
            return QString::number(GetPageNo());
        case nrwtkPageCount:
            return QString::number(PageCount);
        case nrwtkSum:
        case nrwtkCount:
        case nrwtkMin:
        case nrwtkMax:
        case nrwtkAvg:
            // A field index of -1 means there is no field to total, which gives an empty text
            // instead of a lookup.
            return iField != -1 ? TotalText(eToken, iTable, iField) : QString();
        default:
            return {};
    }
}
