/*
 * Evaluates arithmetic formulas held as text by recursive descent, computing the value while
 * reading, with no syntax tree. Execute normalises the text and ends it with a null character;
 * ParseList, ParseExpression, ParseTerm and ParseFactor then call each other in that order,
 * sharing the text and one cursor, FCurPos, which moves past what has been consumed. ParseFactor
 * resolves names against the registered constants, fields and user functions, so these must be
 * registered before Execute runs. Conditionals cut their arguments as text and evaluate them in a
 * cloned parser, which leaves a branch not taken unevaluated. Errors leave as exceptions.
 */
#include "core/nUtilMathParser.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "core/nUtil/Numeros.h"
#include "platform/db/Fields.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"

namespace {

// Deeper nesting of brackets and function calls is a syntax error, not a stack overflow.
constexpr int NivelMaximo = 256;

// RaiseError puts one of these texts between "Erro: " and the formula being parsed.
const QString SintaxeErro = QStringLiteral("Problema de Sintaxe!");
const QString CondicaoErro = QStringLiteral("Condição Incorreta!");
const QString DivisaoErro = QStringLiteral("Divisão por Zero!");
const QString ValorErro = QStringLiteral("Operação de Valor Inválida!");

[[noreturn]] void RaiseOverflow() {
    throw EOverflow(QStringLiteral("Estouro de ponto flutuante"));
}
[[noreturn]] void RaiseInvalidOp() {
    throw EInvalidOp(QStringLiteral("Operação de ponto flutuante inválida"));
}
[[noreturn]] void RaiseZeroDivide() {
    throw EZeroDivide(QStringLiteral("Divisão de ponto flutuante por zero"));
}

// Values never leave the parser as infinities or not-a-number.
Extended Finito(Extended X) {
    if (std::isnan(X)) {
        RaiseInvalidOp();
    }
    if (std::isinf(X)) {
        RaiseOverflow();
    }
    return X;
}

// Letters outside a-z stay as they are, so an accented letter in a name has to be written in the
// same case in the formula and in the registration.
char16_t UpperAscii(char16_t C) {
    return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C;
}

bool SameTextAscii(QStringView A, QStringView B) {
    if (A.size() != B.size()) {
        return false;
    }
    for (qsizetype I = 0; I < A.size(); ++I) {
        if (UpperAscii(A[I].unicode()) != UpperAscii(B[I].unicode())) {
            return false;
        }
    }
    return true;
}

// Descending length, then ascending text ignoring ASCII case.
bool NameBefore(QStringView A, QStringView B) {
    // Longer names come first because MatchAt and the user function loop take the first entry that
    // fits: with VALOR and VALORTOTAL registered, VALORTOTAL must be tried before its own prefix.
    if (A.size() != B.size()) {
        return A.size() > B.size();
    }
    for (qsizetype I = 0; I < A.size(); ++I) {
        const char16_t CA = UpperAscii(A[I].unicode());
        const char16_t CB = UpperAscii(B[I].unicode());
        if (CA != CB) {
            return CA < CB;
        }
    }
    return false;
}

// Restricted to the ASCII digits, since the number readers subtract '0' and build an ASCII string
// from what passes here.
bool IsDigit(QChar C) {
    return C >= u'0' && C <= u'9';
}

// Lower case is accepted for CheckName, which sees names as the caller wrote them; formula text is
// already in upper case by the time it is tested.
bool IsNameStart(QChar C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_';
}

// Characters at which ParseList accepts that an expression has ended; 0 is the terminator added by
// Execute. Of these, only ";" makes the list go on.
bool IsListEnd(QChar C) {
    switch (C.unicode()) {
        case 0:
        case u')':
        case u',':
        case u';':
        case u'<':
        case u'=':
        case u'>':
            return true;
        default:
            return false;
    }
}

// Text in the "[+-]digits[.digits][E[+-]digits]" form with at least one mantissa digit.
bool IsNumberText(const std::string& S) {
    qsizetype I = 0;
    const qsizetype N = S.size();
    const auto Digits = [&] {
        const qsizetype Inicio = I;
        while (I < N && S[I] >= '0' && S[I] <= '9') {
            ++I;
        }
        return I - Inicio;
    };
    if (I < N && (S[I] == '+' || S[I] == '-')) {
        ++I;
    }
    // Digits on both sides of the point are added up, so "5." and ".5" pass while a lone "." or
    // sign does not.
    qsizetype Mantissa = Digits();
    if (I < N && S[I] == '.') {
        ++I;
        Mantissa += Digits();
    }
    if (Mantissa == 0) {
        return false;
    }
    if (I < N && S[I] == 'E') {
        ++I;
        if (I < N && (S[I] == '+' || S[I] == '-')) {
            ++I;
        }
        // An exponent mark needs at least one digit after it: "2E" and "2E+" are refused.
        if (Digits() == 0) {
            return false;
        }
    }
    return I == N;
}

// Reads a checked number text with "." as the decimal point, whatever the process locale.
Extended ReadNumberText(const std::string& S) {
    // Up to 15 digits without point or exponent are exact as a double.
    if (S.size() <= 15 && S.find_first_not_of("0123456789") == std::string::npos) {
        // The digits are accumulated in an integer: "120" goes 1, 12, 120. Fifteen digits stay far
        // below the limit of Int64, so this cannot overflow.
        Int64 N = 0;
        for (const char C : S) {
            N = N * 10 + (C - '0');
        }
        return static_cast<Extended>(N);
    }
    // Created once on first use and kept for the life of the process. With the process locale,
    // strtod could expect a comma and stop at the point.
    static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // A number too large for a double comes back from strtod_l as infinity, which Finito turns
    // into an overflow exception.
    return Finito(strtod_l(S.c_str(), nullptr, CLocale));
}

// Repeated squaring; a negative exponent gives the reciprocal.
Extended IntPower(Extended Base, Int64 Expoente) {
    // Potencia limits whole exponents to 2147483647 in size, so the negation cannot overflow.
    Int64 Y = Expoente < 0 ? -Expoente : Expoente;
    Extended Fator = Base;
    Extended Result = 1.0;
    // The inner loop halves Y and squares Fator while Y is even; then one factor is multiplied in
    // and Y becomes even again. For 3^5: Result 3 with Y 4, Fator 9 then 81 with Y 1, Result 243
    // with Y 0.
    while (Y > 0) {
        while ((Y & 1) == 0) {
            Y >>= 1;
            Fator *= Fator;
        }
        --Y;
        Result *= Fator;
    }
    // Tested before the reciprocal, because 1 divided by infinity would quietly give 0 for a
    // negative exponent.
    if (std::isinf(Result)) {
        RaiseOverflow();
    }
    if (Expoente < 0) {
        // A zero power has no reciprocal, as in 0^-1.
        if (Result == 0) {
            RaiseZeroDivide();
        }
        Result = 1.0 / Result;
    }
    return Finito(Result);
}

// The order of the cases matters. Exponent 0 gives 1 even for base 0, and base 0 with a positive
// exponent gives 0, so the logarithm below is not reached with either. Whole exponents go to
// IntPower, which accepts a negative base: (-2)^3 is -8. The rest uses exp(exponent * ln(base)),
// which needs a base above zero.
Extended Potencia(Extended Base, Extended Expoente) {
    if (Expoente == 0) {
        return 1;
    }
    if (Base == 0 && Expoente > 0) {
        return 0;
    }
    // The size limit keeps the cast to Int64 in range; larger whole exponents take the logarithm
    // route and so refuse a negative base.
    if (std::trunc(Expoente) == Expoente && std::fabs(Expoente) <= 2147483647.0) {
        return IntPower(Base, static_cast<Int64>(Expoente));
    }
    if (Base < 0) {
        RaiseInvalidOp();
    }
    if (Base == 0) {
        RaiseZeroDivide();
    }
    return Finito(std::exp(Finito(Expoente * std::log(Base))));
}

Extended Somar(Extended A, Extended B, bool Subtrair) {
    return Finito(Subtrair ? A - B : A + B);
}

// Conditionals handled by TryConditional. They give 1 or 0, except If, which gives the value of
// the chosen branch.
enum class TCond { If, And, Or, Maior, MaiorIgual, Menor, MenorIgual, Igual, In, Between };
struct TCondName {
    const char16_t* Name;
    TCond Kind;
};
// Each name must be followed by "(", so MAIOR and MAIORIGUAL never clash.
constexpr TCondName CondNames[] = {
    {u"CONDIF", TCond::If},
    {u"CONDAND", TCond::And},
    {u"CONDOR", TCond::Or},
    {u"CONDMAIOR", TCond::Maior},
    {u"CONDMAIORIGUAL", TCond::MaiorIgual},
    {u"CONDMENOR", TCond::Menor},
    {u"CONDMENORIGUAL", TCond::MenorIgual},
    {u"CONDIGUAL", TCond::Igual},
    {u"CONDIN", TCond::In},
    {u"CONDBETWEEN", TCond::Between},
};

// Functions of one value, computed by TryStandardFunction.
enum class TFunc {
    ArcTan,
    Cos,
    Sin,
    Tan,
    Abs,
    Exp,
    Ln,
    Log,
    Sqrt,
    Sqr,
    Int,
    Frac,
    Trunc,
    Round,
    ArcSin,
    ArcCos,
    Sign,
    Not
};
struct TFuncName {
    const char16_t* Name;
    TFunc Kind;
};
// The order of the entries carries no meaning, because a name counts only when "(" follows it:
// "SQRT(" fits SQR as text, but the next character is T.
constexpr TFuncName FuncNames[] = {
    {u"ARCTAN", TFunc::ArcTan}, {u"COS", TFunc::Cos},     {u"SIN", TFunc::Sin},
    {u"TAN", TFunc::Tan},       {u"ABS", TFunc::Abs},     {u"EXP", TFunc::Exp},
    {u"LN", TFunc::Ln},         {u"LOG", TFunc::Log},     {u"SQRT", TFunc::Sqrt},
    {u"SQR", TFunc::Sqr},       {u"INT", TFunc::Int},     {u"FRAC", TFunc::Frac},
    {u"TRUNC", TFunc::Trunc},   {u"ROUND", TFunc::Round}, {u"ARCSIN", TFunc::ArcSin},
    {u"ARCCOS", TFunc::ArcCos}, {u"SIGN", TFunc::Sign},   {u"NOT", TFunc::Not},
};

}  // namespace

// --- Registrations ----------------------------------------------------------------------------------

template <class T>
void TnMathParser::AddToList(TNameList<T>& List, const QString& Name, T Item) {
    // A name already present, ignoring ASCII case, gets the new item in place: its position stays
    // right because neither its length nor its order changes. This also keeps names unique, which
    // RemoveFromList relies on when it stops at the first match.
    for (TEntry<T>& Entry : List) {
        if (SameTextAscii(Entry.Name, Name)) {
            Entry.Item = std::move(Item);
            return;
        }
    }
    // Finds the first entry that does not sort before Name. Adding TAXA to TOTAL, VALOR, X passes
    // the two five-letter names and lands before X.
    auto Pos = List.begin();
    while (Pos != List.end() && NameBefore(Pos->Name, Name)) {
        ++Pos;
    }
    List.insert(Pos, TEntry<T>{Name, std::move(Item)});
}

template <class T>
void TnMathParser::RemoveFromList(TNameList<T>& List, const QString& Name) {
    // A name that is not in the list is ignored. The loop must end right after erase, which
    // invalidates the iterator.
    for (auto It = List.begin(); It != List.end(); ++It) {
        if (SameTextAscii(It->Name, Name)) {
            List.erase(It);
            break;
        }
    }
    if (List.empty()) {
        // Swapping with an empty temporary gives the storage back, which clear() would not do.
        TNameList<T>().swap(List);
    }
}

template <class T>
const TnMathParser::TEntry<T>* TnMathParser::MatchAt(const TNameList<T>& List) const {
    // Returns the first fit, which the list order makes the longest one. The pointer refers into
    // the list and is valid only until the list is changed.
    for (const TEntry<T>& Entry : List) {
        if (MatchesWord(Entry.Name)) {
            return &Entry;
        }
    }
    return nullptr;
}

// Checks the first character alone. A name has to begin with a letter or "_" because ParseFactor
// rejects other starts before it looks at the lists. The message ends with an empty formula, since
// none is being parsed here.
void TnMathParser::CheckName(const QString& Name) const {
    if (Name.isEmpty() || !IsNameStart(Name.at(0))) {
        throw EnParserError(QStringLiteral("Erro: ") + SintaxeErro + QStringLiteral("\r\nFórmula: "));
    }
}

// ParseFactor recognises E and PI before it searches the constants, so entries under these names
// would not be reached.
void TnMathParser::RegisterConst(const QString& Name, Extended AValor) {
    if (SameTextAscii(Name, u"E") || SameTextAscii(Name, u"PI")) {
        throw Exception(QStringLiteral("Consts \"E\" e \"PI\" são internas e não podem ser registradas."));
    }
    CheckName(Name);
    AddToList(ConstList, Name, TnMathConst(AValor));
}

// Registering null removes the name. The list keeps the pointer, and ParseFactor reads the field
// when a formula uses it, so the field must stay alive until it is unregistered.
void TnMathParser::RegisterField(const QString& Name, TField* AField) {
    CheckName(Name);
    if (AField == nullptr) {
        UnregisterField(Name);
    } else {
        AddToList(FieldList, Name, AField);
    }
}

// As with fields, a null function removes the name, which keeps null pointers out of the list that
// ParseFactor calls from.
void TnMathParser::RegisterUserFunction(const QString& Name, TUserFunction Proc) {
    CheckName(Name);
    if (Proc == nullptr) {
        UnregisterUserFunction(Name);
    } else {
        AddToList(UserFuncList, Name, Proc);
    }
}

void TnMathParser::UnregisterConst(const QString& Name) {
    RemoveFromList(ConstList, Name);
}

void TnMathParser::UnregisterField(const QString& Name) {
    RemoveFromList(FieldList, Name);
}

void TnMathParser::UnregisterUserFunction(const QString& Name) {
    RemoveFromList(UserFuncList, Name);
}

void TnMathParser::UnregisterAllUserFunction() {
    TNameList<TUserFunction>().swap(UserFuncList);
}

// Adds this parser's names to the target: an entry there with the same name is replaced, others
// stay. Null or the parser itself as target does nothing, the latter also because registering
// would modify the lists being walked.
void TnMathParser::CloneParser(TnMathParser* AMathDest) const {
    if (AMathDest == nullptr || AMathDest == this) {
        return;
    }
    for (const auto& Entry : UserFuncList) {
        AMathDest->RegisterUserFunction(Entry.Name, Entry.Item);
    }
    for (const auto& Entry : ConstList) {
        AMathDest->RegisterConst(Entry.Name, Entry.Item.Value());
    }
    for (const auto& Entry : FieldList) {
        AMathDest->RegisterField(Entry.Name, Entry.Item);
    }
    AMathDest->FData = FData;
}

// --- Evaluation -------------------------------------------------------------------------------------

void TnMathParser::RaiseError(const QString& Texto) const {
    // The terminator is removed only when present, because the bracket check in Execute fails
    // before it is added. The formula shown is the normalised text, without blanks and in upper
    // case; for an error inside a conditional's argument it is that argument alone, since a copy
    // parses it.
    QString Formula = FParseText;
    if (Formula.endsWith(QChar(0))) {
        Formula.chop(1);
    }
    throw EnParserError(QStringLiteral("Erro: ") + Texto + QStringLiteral("\r\nFórmula: ") + Formula);
}

// The strict comparison counts the terminator in the size, so a match ends before it and the
// character after the word exists for callers to inspect. For "PI" the size is 3, and 0 + 2 < 3
// holds.
bool TnMathParser::MatchesWord(QStringView Word) const {
    return FCurPos + Word.size() < FParseText.size() &&
           SameTextAscii(QStringView(FParseText).mid(FCurPos, Word.size()), Word);
}

// What may stand right after a number, E or PI. The first test covers the terminator, so these can
// also end the formula.
bool TnMathParser::IsFollowChar(QChar C) const {
    if (C.unicode() <= 32) {
        return true;
    }
    switch (C.unicode()) {
        case u')':
        case u'*':
        case u'+':
        case u'-':
        case u'/':
        case u';':
        case u'^':
            return true;
        default:
            return false;
    }
}

Extended TnMathParser::Execute(const QString& AFormula) {
    // A user function may evaluate another formula with this parser: the outer one resumes.
    struct TEstado {
        TnMathParser& P;
        QString Texto;
        qsizetype Pos;
        // Runs on return and on an exception alike, so text and cursor of the outer evaluation
        // come back even when the inner formula fails.
        ~TEstado() {
            P.FParseText = std::move(Texto);
            P.FCurPos = Pos;
        }
    } Salvo{*this, std::move(FParseText), FCurPos};

    // The text was moved into Salvo and must be given a known value again. The two extra places
    // are for the leading zero and the terminator.
    FParseText = QString();
    FParseText.reserve(AFormula.size() + 2);
    qsizetype Abertos = 0;
    for (const QChar C : AFormula) {
        // Blanks and control characters vanish altogether, so "1 000" is read as 1000 and "ABS
        // (2)" as "ABS(2)".
        if (C.unicode() > 32) {
            FParseText.append(QChar(UpperAscii(C.unicode())));
            if (C == u'(') {
                ++Abertos;
            } else if (C == u')') {
                --Abertos;
            }
        }
    }
    // Compares totals only. A text such as ")(" passes here and fails later in ParseFactor.
    if (Abertos != 0) {
        RaiseError(CondicaoErro);
    }
    // ParseFactor takes a sign only as part of a number, so a formula like "-X" or "-(2+1)" needs
    // a left operand: it becomes "0-X". "-5+3" is computed as 0-5+3 = -2.
    if (FParseText.startsWith(u'+') || FParseText.startsWith(u'-')) {
        FParseText.prepend(u'0');
    }
    // The scanning loops stop at this character instead of testing the length, so it must be in
    // place before parsing starts.
    FParseText.append(QChar(0));
    FCurPos = 0;
    // Read on each call, so a changed separator applies from the next formula on.
    FDecimal = rtl::FormatSettings().DecimalSeparator;
    return ParseList(nullptr);
}

Extended TnMathParser::ParseList(TnExtendedArray* Valores) {
    // Counts the nested ParseList calls and takes this one back on every way out, exceptions
    // included; otherwise a failed formula would use up levels for the next one. Evaluations
    // started by a user function on this same parser add to the same count.
    struct TNivel {
        int& N;
        ~TNivel() { --N; }
    } Nivel{++FNivel};
    if (FNivel > NivelMaximo) {
        RaiseError(SintaxeErro);
    }
    Extended Primeiro = 0;
    bool EhPrimeiro = true;
    // Reads at least one expression, so empty brackets are a syntax error, also for a user
    // function. All values are evaluated and, when Valores is given, collected; the result is the
    // first: "(2;3)" gives 2.
    do {
        if (Current() == u';') {
            ++FCurPos;
        }
        const Extended Valor = ParseExpression();
        // Catches what neither continues nor ends an expression, such as the 3 in "(2)3".
        if (!IsListEnd(Current())) {
            RaiseError(SintaxeErro);
        }
        if (EhPrimeiro) {
            Primeiro = Valor;
            EhPrimeiro = false;
        }
        if (Valores != nullptr) {
            Valores->append(Valor);
        }
    } while (Current() == u';');
    return Primeiro;
}

// Works from left to right: 10-4-3 is (10-4)-3 = 3. Op is copied before the cursor moves on.
Extended TnMathParser::ParseExpression() {
    Extended Valor = ParseTerm();
    for (QChar Op = Current(); Op == u'+' || Op == u'-'; Op = Current()) {
        ++FCurPos;
        const Extended Termo = ParseTerm();
        Valor = Somar(Valor, Termo, Op == u'-');
    }
    return Valor;
}

// "*", "/" and "^" share one level and are applied from left to right: 2*3^2 is (2*3)^2 = 36, and
// 2^3^2 is (2^3)^2 = 64.
Extended TnMathParser::ParseTerm() {
    Extended Valor = ParseFactor();
    for (QChar Op = Current(); Op == u'*' || Op == u'/' || Op == u'^'; Op = Current()) {
        ++FCurPos;
        const Extended Fator = ParseFactor();
        if (Op == u'*') {
            Valor = Finito(Valor * Fator);
        } else if (Op == u'/') {
            Extended Quociente = 0;
            // An exception from Dividir and a non-finite quotient both end as the same parser
            // error, which carries the formula.
            try {
                Quociente = nUtil::Dividir(Valor, Fator);
            } catch (const Exception&) {
                RaiseError(DivisaoErro);
            }
            if (!std::isfinite(Quociente)) {
                RaiseError(DivisaoErro);
            }
            Valor = Quociente;
        } else {
            Valor = Potencia(Valor, Fator);
        }
    }
    return Valor;
}

// The order of the attempts sets the precedence: numbers, E and PI, constants, fields, user
// functions, conditionals, standard functions. A user function registered as ABS therefore
// replaces the built-in one.
Extended TnMathParser::ParseFactor() {
    if (Current() == u'(') {
        ++FCurPos;
        const Extended Valor = ParseList(nullptr);
        // ParseList also stops at characters such as "<" or the terminator, so the closing bracket
        // has to be confirmed before it is skipped.
        if (Current() != u')') {
            RaiseError(CondicaoErro);
        }
        ++FCurPos;
        return Valor;
    }
    Extended Valor = 0;
    if (TryNumber(Valor)) {
        return Valor;
    }
    // The follow test keeps E from swallowing the start of a longer word: in "EXP(1)" an X
    // follows, so the text goes on to the name searches.
    if (MatchesWord(u"E") && IsFollowChar(At(FCurPos + 1))) {
        FCurPos += 1;
        return std::numbers::e;
    }
    if (MatchesWord(u"PI") && IsFollowChar(At(FCurPos + 2))) {
        FCurPos += 2;
        return 3.141592653589793;
    }
    if (!IsNameStart(Current())) {
        RaiseError(SintaxeErro);
    }
    if (const auto* Const = MatchAt(ConstList)) {
        FCurPos += Const->Name.size();
        return Finito(Const->Item.Value());
    }
    if (const auto* Field = MatchAt(FieldList)) {
        TField* const Campo = Field->Item;
        FCurPos += Field->Name.size();
        return Finito(Campo->AsFloat());
    }
    for (const auto& Entry : UserFuncList) {
        if (MatchesWord(Entry.Name) && At(FCurPos + Entry.Name.size()) == u'(') {
            // The function pointer is copied and the cursor moved before the arguments are parsed,
            // and Entry is not used afterwards: a function called from an argument receives this
            // parser and could change the list.
            const TUserFunction Funcao = Entry.Item;
            FCurPos += Entry.Name.size() + 1;
            TnExtendedArray Argumentos;
            ParseList(&Argumentos);
            const Extended Result = Funcao(this, Argumentos);
            // The cursor still stands where ParseList left it, even if the function evaluated
            // another formula with this parser, because Execute restores it.
            if (Current() != u')') {
                RaiseError(CondicaoErro);
            }
            ++FCurPos;
            return Finito(Result);
        }
    }
    if (TryConditional(Valor) || TryStandardFunction(Valor)) {
        return Valor;
    }
    RaiseError(SintaxeErro);
}

bool TnMathParser::TryNumber(Extended& Value) {
    return TryHexNumber(Value) || TryDecimalNumber(Value);
}

// Reads "$" and one to eight hexadecimal digits: $1F goes 1, then 16 + 15 = 31. On failure the
// cursor stays, so other readings can be tried.
bool TnMathParser::TryHexNumber(Extended& Value) {
    if (Current() != u'$') {
        return false;
    }
    qsizetype I = FCurPos + 1;
    quint32 Numero = 0;
    int Digitos = 0;
    for (;; ++I) {
        const char16_t C = FParseText.at(I).unicode();
        int Digito = 0;
        if (C >= u'0' && C <= u'9') {
            Digito = C - u'0';
        } else if (C >= u'A' && C <= u'F') {
            Digito = C - u'A' + 10;
        } else {
            break;
        }
        Numero = (Numero << 4) | quint32(Digito);
        ++Digitos;
    }
    // Counting the digits refuses longer texts, whose high bits the shift has already dropped.
    if (Digitos < 1 || Digitos > 8 || !IsFollowChar(FParseText.at(I))) {
        return false;
    }
    // Read as a signed 32-bit value: $FF is 255, $FFFFFFFF is -1.
    Value = static_cast<qint32>(Numero);
    FCurPos = I;
    return true;
}

// Both "." and the configured separator count as the decimal point and are stored as ".", so with
// a comma configured "1,5" and "1.5" are equal, while "1.234,5" has two points and is refused.
bool TnMathParser::TryDecimalNumber(Extended& Value) {
    const auto IsPoint = [this](QChar C) { return C == u'.' || C == FDecimal; };
    QChar C = Current();
    if (!(C == u'+' || C == u'-' || IsPoint(C) || IsDigit(C))) {
        return false;
    }
    qsizetype I = FCurPos;
    std::string Texto;
    // A sign belongs to the number here, which is what makes "2*-3" work: the factor after "*" is
    // read as -3.
    if (C == u'+' || C == u'-') {
        Texto.push_back(char(C.unicode()));
        ++I;
    }
    bool TemExpoente = false;
    for (C = FParseText.at(I); IsDigit(C) || IsPoint(C) || C == u'E'; C = FParseText.at(I)) {
        if (IsPoint(C)) {
            // Completes a missing whole part: ".5" becomes "0.5" and "-.5" becomes "-0.5".
            if (Texto.empty() || Texto == "+" || Texto == "-") {
                Texto.push_back('0');
            }
            Texto.push_back('.');
        } else if (C == u'E') {
            if (!Texto.empty() && Texto.back() == '.') {
                Texto.push_back('0');
            }
            Texto.push_back('E');
            TemExpoente = true;
            const QChar Sinal = FParseText.at(I + 1);
            if (Sinal == u'+' || Sinal == u'-') {
                Texto.push_back(char(Sinal.unicode()));
                ++I;
            }
        } else {
            Texto.push_back(char(C.unicode()));
        }
        ++I;
    }
    if (!TemExpoente && !Texto.empty() && Texto.back() == '.') {
        Texto.push_back('0');
    }
    // The whole run has to be a number; no shorter prefix is tried. FCurPos moves only on success,
    // so a sign without digits leaves the cursor where it was.
    if (!IsNumberText(Texto) || !IsFollowChar(FParseText.at(I))) {
        return false;
    }
    Value = ReadNumberText(Texto);
    FCurPos = I;
    return true;
}

bool TnMathParser::TryConditional(Extended& Value) {
    const TCondName* Achado = nullptr;
    for (const TCondName& Cond : CondNames) {
        const QStringView Nome(Cond.Name);
        if (MatchesWord(Nome) && At(FCurPos + Nome.size()) == u'(') {
            Achado = &Cond;
            break;
        }
    }
    if (Achado == nullptr) {
        return false;
    }
    // The arguments are cut at the semicolons outside brackets and evaluated one by one, each as a
    // formula of its own, by a copy of this parser.
    const qsizetype Inicio = FCurPos + QStringView(Achado->Name).size() + 1;
    // Walks to the bracket that closes the call, tracking the depth. In "CONDIF(A;(1;2);B)" the
    // semicolon at depth 2 does not cut, so the pieces are "A", "(1;2)" and "B". The limit leaves
    // the terminator out.
    qsizetype Fim = Inicio;
    int Profundidade = 1;
    std::vector<QString> Pecas;
    qsizetype InicioPeca = Inicio;
    for (; Fim < FParseText.size() - 1; ++Fim) {
        const QChar C = FParseText.at(Fim);
        if (C == u'(') {
            ++Profundidade;
        } else if (C == u')') {
            if (--Profundidade == 0) {
                break;
            }
        } else if (C == u';' && Profundidade == 1) {
            Pecas.push_back(FParseText.mid(InicioPeca, Fim - InicioPeca));
            InicioPeca = Fim + 1;
        }
    }
    if (Profundidade != 0) {
        RaiseError(CondicaoErro);
    }
    // The last piece has no semicolon after it. There is thus at least one piece, so Argumento(0)
    // is in range; an empty piece is a syntax error once it is evaluated.
    Pecas.push_back(FParseText.mid(InicioPeca, Fim - InicioPeca));

    std::unique_ptr<TnMathParser> Copia;
    // The copy is made for the first argument evaluated and reused for the others. It takes over
    // FNivel, so that nested conditionals still count towards NivelMaximo. User functions inside
    // an argument receive the copy, and names they register there stay with it.
    const auto Argumento = [&](std::size_t Indice) {
        if (!Copia) {
            Copia = std::make_unique<TnMathParser>();
            CloneParser(Copia.get());
            Copia->FNivel = FNivel;
        }
        return Copia->Execute(Pecas[Indice]);
    };
    const std::size_t N = Pecas.size();
    bool Result = false;
    switch (Achado->Kind) {
        case TCond::If:
            // Only the chosen branch is evaluated: CONDIF(X;10/X;0) does not divide when X is 0.
            // The condition holds above zero, so a negative value selects the third argument; a
            // branch left out gives 0.
            if (Argumento(0) > 0) {
                Value = N > 1 ? Argumento(1) : 0;
            } else {
                Value = N > 2 ? Argumento(2) : 0;
            }
            FCurPos = Fim + 1;
            return true;
        // Stops at the first zero. Every non-zero value counts as true here, -1 included.
        case TCond::And:
            Result = true;
            for (std::size_t I = 0; I < N && Result; ++I) {
                Result = Argumento(I) != 0;
            }
            break;
        // Stops at the first value above zero; unlike in And, a negative value does not count as
        // true.
        case TCond::Or:
            for (std::size_t I = 0; I < N && !Result; ++I) {
                Result = Argumento(I) > 0;
            }
            break;
        case TCond::Maior:
        case TCond::MaiorIgual:
        case TCond::Menor:
        case TCond::MenorIgual:
        case TCond::Igual: {
            // With a single argument it is still evaluated, so its errors appear, and the result
            // is 0.
            const Extended A = Argumento(0);
            if (N > 1) {
                const Extended B = Argumento(1);
                switch (Achado->Kind) {
                    case TCond::Maior:
                        Result = A > B;
                        break;
                    case TCond::MaiorIgual:
                        Result = A >= B;
                        break;
                    case TCond::Menor:
                        Result = A < B;
                        break;
                    case TCond::MenorIgual:
                        Result = A <= B;
                        break;
                    // Reached for Igual, which compares exactly, without tolerance:
                    // CONDIGUAL(0.1+0.2;0.3) gives 0.
                    default:
                        Result = A == B;
                        break;
                }
            }
            break;
        }
        case TCond::In:
            // The first argument is evaluated again for each candidate, so a user function in it
            // runs several times. CONDIN(3;1;3;5) compares with 1, then with 3, and stops there.
            for (std::size_t I = 1; I < N && !Result; ++I) {
                const Extended A = Argumento(0);
                Result = A == Argumento(I);
            }
            break;
        case TCond::Between:
            // Both bounds are inclusive, and the upper one is evaluated only when the lower one
            // holds. CONDBETWEEN(5;1;10) tests 5 >= 1, then 5 <= 10, and gives 1; with fewer than
            // three arguments the result is 0.
            if (const Extended A = Argumento(0); N > 1 && A >= Argumento(1) && N > 2) {
                const Extended A2 = Argumento(0);
                Result = A2 <= Argumento(2);
            }
            break;
    }
    Value = Result ? 1 : 0;
    // Fim is at the closing bracket, so parsing resumes right after the call.
    FCurPos = Fim + 1;
    return true;
}

bool TnMathParser::TryStandardFunction(Extended& Value) {
    const TFuncName* Achado = nullptr;
    for (const TFuncName& Func : FuncNames) {
        const QStringView Nome(Func.Name);
        if (MatchesWord(Nome) && At(FCurPos + Nome.size()) == u'(') {
            Achado = &Func;
            break;
        }
    }
    if (Achado == nullptr) {
        return false;
    }
    // Skips the name and its bracket. Further values in the list are evaluated but not used:
    // ABS(-2;7) gives 2.
    FCurPos += QStringView(Achado->Name).size() + 1;
    const Extended X = ParseList(nullptr);
    if (Current() != u')') {
        RaiseError(CondicaoErro);
    }
    ++FCurPos;
    // Arcsine by way of the arctangent: for 0.5 the root is 0.8660, the ratio 0.5774 and the
    // result 0.5236. Outside -1 to 1 the root is not a number. At 1 it is 0, so the callers answer
    // that value themselves.
    const auto ArcoSeno = [](Extended V) {
        const Extended Raiz = std::sqrt(1 - V * V);
        if (std::isnan(Raiz) || Raiz == 0) {
            RaiseInvalidOp();
        }
        return std::atan(V / Raiz);
    };
    Extended Result = 0;
    try {
        switch (Achado->Kind) {
            case TFunc::ArcTan:
                Result = std::atan(X);
                break;
            case TFunc::Cos:
                Result = std::cos(X);
                break;
            case TFunc::Sin:
                Result = std::sin(X);
                break;
            case TFunc::Tan: {
                const Extended Cosseno = std::cos(X);
                if (Cosseno == 0) {
                    RaiseError(DivisaoErro);
                }
                Result = std::sin(X) / Cosseno;
                break;
            }
            case TFunc::Abs:
                Result = std::fabs(X);
                break;
            case TFunc::Exp:
                Result = std::exp(X);
                break;
            case TFunc::Ln:
            case TFunc::Log:
                if (X <= 0) {
                    RaiseError(ValorErro);
                }
                // LOG is the base 10 logarithm, obtained by changing the base: for 100, 4.6052 /
                // 2.3026 = 2.
                Result = Achado->Kind == TFunc::Ln ? std::log(X) : std::log(X) / std::log(10.0);
                break;
            case TFunc::Sqrt:
                if (X < 0) {
                    RaiseError(ValorErro);
                }
                Result = std::sqrt(X);
                break;
            case TFunc::Sqr:
                Result = X * X;
                break;
            case TFunc::Int:
            case TFunc::Round:
                Result = static_cast<Extended>(rtl::Round(X));
                break;
            case TFunc::Frac:
                Result = rtl::Frac(X);
                break;
            case TFunc::Trunc:
                Result = static_cast<Extended>(rtl::Trunc(X));
                break;
            case TFunc::ArcSin:
                Result = X == 1 ? std::numbers::pi / 2 : ArcoSeno(X);
                break;
            case TFunc::ArcCos:
                // The complement of the arcsine: for 0.5, 1.5708 - 0.5236 = 1.0472.
                Result = X == 1 ? 0 : std::numbers::pi / 2 - ArcoSeno(X);
                break;
            case TFunc::Sign:
                Result = X > 0 ? 1 : (X < 0 ? -1 : X);
                break;
            case TFunc::Not:
                // A bitwise complement of the truncated value, not a logical negation: NOT(0) is
                // -1 and NOT(5) is -6.
                Result = static_cast<Extended>(~rtl::Trunc(X));
                break;
        }
    } catch (const EnParserError&) {
        // This handler must come before the general one, so that errors raised above with their
        // own text, such as the division by zero of TAN, are not replaced by ValorErro.
        throw;
    } catch (const Exception&) {
        RaiseError(ValorErro);
    }
    // Catches results that overflow without an exception, such as EXP(1000).
    if (!std::isfinite(Result)) {
        RaiseError(ValorErro);
    }
    Value = Result;
    return true;
}

// --- Unit routines ----------------------------------------------------------------------------------

namespace nUtilMathParser {

// Uses a fresh parser with nothing registered, so the formula may hold numbers, E, PI,
// conditionals and standard functions; another name is a syntax error. Exceptions reach the
// caller.
Extended CalcularFormula(const QString& AFormula) {
    TnMathParser Parser;
    return Parser.Execute(AFormula);
}

// True at the first character that is not a digit, comma or point: "1.234,56" is not a formula,
// while "-5" and "1 000" are, because of the sign and the blank. An empty text gives false. The
// syntax is not checked.
bool EhFormula(const QString& Texto) {
    for (const QChar C : Texto) {
        if (!IsDigit(C) && C != u',' && C != u'.') {
            return true;
        }
    }
    return false;
}

}  // namespace nUtilMathParser
