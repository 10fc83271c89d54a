#pragma once
// Numeric formulas typed by users, and date texts read under a mask with optional rules that
// move the day, month or year.
//
// Formula language: blanks vanish; + - * / ^ (* / ^ share one precedence, left to right, so
// 2*3^2 is 36); brackets; ";" separates list items (the first one counts); decimal numbers with
// "." or the locale's decimal separator, "$" hexadecimals; constants E and PI and registered
// constants, fields and user functions; standard functions (ABS, SQRT, ROUND...) and the
// comparison and logic functions condIF, condAND, condOR, condMAIOR, condMAIORIGUAL, condMENOR,
// condMENORIGUAL, condIGUAL, condIN and condBETWEEN. Division by zero gives 0.
#include <QString>
#include <vector>

#include "core/nTipos.h"
#include "platform/classes/Object.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class TField;
class TnMathParser;

// Every syntax and evaluation error of the parser: "Erro: <text>\r\nFórmula: <parse text>".
TARNEX_DECLARE_EXCEPTION(EnParserError, Exception)

class TnMathConst : public TObject {
public:
    explicit TnMathConst(Extended AValue) : FValue(AValue) {}
    const char* ClassName() const override { return "TnMathConst"; }

    Extended Value() const { return FValue; }
    void SetValue(Extended AValue) { FValue = AValue; }

private:
    Extended FValue = 0;
};

// A user function gets the parser that calls it and its evaluated arguments.
using TUserFunction = Extended (*)(TnMathParser* Sender, const TnExtendedArray& Value);

class TnMathParser : public TObject {
public:
    TnMathParser() = default;
    ~TnMathParser() override = default;
    TnMathParser(const TnMathParser&) = delete;
    TnMathParser& operator=(const TnMathParser&) = delete;
    const char* ClassName() const override { return "TnMathParser"; }

    // The value of the formula. EnParserError for syntax and evaluation errors; the platform's
    // floating-point errors (EZeroDivide, EOverflow, EInvalidOp) of the power operator and of
    // overflowing arithmetic; errors of user functions and fields unchanged.
    Extended Execute(const QString& AFormula);

    // Names start with a letter a to z or "_" (else EnParserError) and are found ignoring ASCII
    // case; registering a name again updates its entry. E and PI are refused (Exception).
    void RegisterConst(const QString& Name, Extended AValor);
    // The field is not owned; a nil field removes the name.
    void RegisterField(const QString& Name, TField* AField);
    // A nil function removes the name.
    void RegisterUserFunction(const QString& Name, TUserFunction Proc);
    // Absent names are ignored.
    void UnregisterConst(const QString& Name);
    void UnregisterField(const QString& Name);
    void UnregisterUserFunction(const QString& Name);
    void UnregisterAllUserFunction();
    // Registers this parser's user functions, constants and fields into AMathDest and copies Data.
    void CloneParser(TnMathParser* AMathDest) const;

    // An object for the user functions' own use (not owned).
    TObject* Data() const { return FData; }
    void SetData(TObject* Value) { FData = Value; }

private:
    template <class T>
    struct TEntry {
        QString Name;
        T Item;
    };
    template <class T>
    using TNameList = std::vector<TEntry<T>>;

    template <class T>
    static void AddToList(TNameList<T>& List, const QString& Name, T Item);
    template <class T>
    static void RemoveFromList(TNameList<T>& List, const QString& Name);
    template <class T>
    const TEntry<T>* MatchAt(const TNameList<T>& List) const;

    [[noreturn]] void RaiseError(const QString& Texto) const;
    void CheckName(const QString& Name) const;
    QChar Current() const { return FParseText.at(FCurPos); }
    QChar At(qsizetype Pos) const { return Pos < FParseText.size() ? FParseText.at(Pos) : QChar(); }
    bool MatchesWord(QStringView Word) const;
    bool IsFollowChar(QChar C) const;

    // The first value of the list; every value goes into Valores when given.
    Extended ParseList(TnExtendedArray* Valores);
    Extended ParseExpression();
    Extended ParseTerm();
    Extended ParseFactor();
    bool TryNumber(Extended& Value);
    bool TryHexNumber(Extended& Value);
    bool TryDecimalNumber(Extended& Value);
    bool TryConditional(Extended& Value);
    bool TryStandardFunction(Extended& Value);

    TNameList<TField*> FieldList;
    TNameList<TnMathConst> ConstList;
    TNameList<TUserFunction> UserFuncList;
    // 0-based index of the next character of FParseText, which ends in a NUL.
    qsizetype FCurPos = 0;
    QString FParseText;
    TObject* FData = nullptr;
    // The locale's decimal separator, read when an evaluation starts.
    QChar FDecimal = u',';
    // Nesting of brackets and function calls, carried into the parsers of condition arguments.
    int FNivel = 0;
};

namespace nUtilMathParser {

// Evaluates the text with a fresh parser without registrations.
Extended CalcularFormula(const QString& AFormula);
// True when the text holds a character other than the digits, "," and "."; false when empty.
bool EhFormula(const QString& Texto);

// --- Date texts and date formulas -------------------------------------------------------------
// Masks mark the day, month and year with D, M and Y (either case); MMM or more marks a month
// name. Failures raise EConvertError "'<text>' is not a valid date".

// Mask, then optional rules after ";" ("DD/MM/YYYY;M=M+1;D=DULTIMO"): A stands for Y; each rule
// sets D, M or Y to its formula's value rounded to an integer, the constants D, M, Y and DULTIMO
// (days of month M) following. An empty text gives the null date.
TDateTime CalcularDataFormula(const QString& AFormula, const QString& Texto);
// The text read freely in the order the mask implies (day-month-year, month-day-year or
// year-month-day).
TDateTime StrToDateFormato(const QString& Mascara, const QString& Texto);
// Reads the day, month and year at the mask's positions, falling back to the free reading when
// they do not form a valid date; true when the result is valid.
bool LerDataPorMascara(const QString& Mascara, const QString& Texto, Integer& D, Integer& M, Integer& Y);
// Reads "n1/n2[/n3]" from Posicao (1-based); true when the whole text was read as a valid date.
bool LerDataLivre(const QString& Texto, const QString& Mascara, Integer Posicao, Integer& D, Integer& M,
                  Integer& Y);
// One part of a date at the mask's run of Letra (Quantidade times): an integer for Quantidade 1, a
// month number from the locale's month names otherwise; -1 when unreadable, SemDigito when nothing
// stands there, Inicial when the mask lacks the run or the text is longer than the mask.
Integer ExtrairParteData(const QString& Mascara, const QString& Texto, QChar Letra, Integer Quantidade,
                         Integer SemDigito, Integer Inicial);
// -1 gives the current year; years below 100 fall in the 60-year window before the current year.
Integer ExpandirAno(Integer Ano);
// Year 1 to 9999, month 1 to 12, day within the month.
bool DataValida(Int64 Y, Int64 M, Int64 D);

}  // namespace nUtilMathParser
