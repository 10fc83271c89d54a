/*
 * Evaluates the field-expression language, in which calls such as IF(VAZIO(X), 0, 1) work on
 * registered values and literals. A TExpression parses one call when constructed and keeps its
 * arguments as text. Execute then finds the built-in by name, and the built-ins evaluate arguments
 * through AvaliarParametro, which builds a nested TExpression for text holding a parenthesis.
 * TnFieldExpressionExecutor owns the registered values, which must be filled in before Execute
 * because an unregistered name counts as plain text. It also applies clear and value expressions
 * to dataset fields. External functions come from one shared, mutex-guarded registry.
 */
#include "core/nFieldExpressions_U.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <array>

#include "core/nExpressoes_U.h"
#include "core/nUtil/Textos.h"
#include "core/nUtil/Utilitarios.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

ESintaxeInvalida::ESintaxeInvalida(const QString& AMetodo)
    : Exception(QStringLiteral("Sintaxe inválida na fórmula: ") + AMetodo) {}

TARNEX_IMPLEMENT_CLASS(TnFieldExpressionValue) {
    P.String("Nome", &TnFieldExpressionValue::Nome);
    P.Variant("Valor", &TnFieldExpressionValue::Valor);
}

TARNEX_IMPLEMENT_CLASS(TnFieldExpressionFunctions) {}

namespace {

bool EhAbertura(QChar C) {
    return C == QLatin1Char('(') || C == QLatin1Char('[');
}
bool EhFechamento(QChar C) {
    return C == QLatin1Char(')') || C == QLatin1Char(']');
}
bool TemColchete(const QString& S) {
    return S.contains(QLatin1Char('(')) || S.contains(QLatin1Char('['));
}

QString Texto(const QVariant& V) {
    return rtl::VarToStr(V);
}

// Folds only a to z, by subtracting 32 from the code (a is 97, A is 65). Accented letters stay as
// they are, so IN, CASE and CONTAINS treat "ç" and "Ç" as different, which toUpper would not.
QChar MaiusculaAscii(QChar C) {
    return (C >= QLatin1Char('a') && C <= QLatin1Char('z')) ? QChar(C.unicode() - 32) : C;
}
QString MaiusculasAscii(QString S) {
    for (QChar& C : S) {
        C = MaiusculaAscii(C);
    }
    return S;
}
bool IgualSemCaixaAscii(const QString& A, const QString& B) {
    if (A.size() != B.size()) {
        return false;
    }
    for (qsizetype I = 0; I < A.size(); ++I) {
        if (MaiusculaAscii(A[I]) != MaiusculaAscii(B[I])) {
            return false;
        }
    }
    return true;
}

// Truth for IF: false for "0", "" and "FALSE" in any case.
bool VerdadeIf(const QVariant& V) {
    // The text is not trimmed, so a registered value of one space counts as true. Any other text,
    // such as "abc" or "2", is true here but false for VerdadeLogica, so IF(abc, 1, 0) takes the
    // first branch while NOT(abc) is also true.
    const QString S = Texto(V);
    return !(S.isEmpty() || S == QLatin1String("0") ||
             S.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0);
}
// Truth for OR, AND and NOT: "TRUE" in any case or exactly "1".
bool VerdadeLogica(const QVariant& V) {
    const QString S = Texto(V);
    return S == QLatin1String("1") || S.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

double NumeroFormatado(const QVariant& V) {
    return nUtil::VarToFloatDefFormatado(V, 0);
}

// Turns a value into a date, with 0 standing for "no date": null, empty and unreadable input all
// end there instead of throwing. FuncIncDay and IncMeses test for that 0, while FuncEntre compares
// it like any other date.
TDateTime DataHora(const QVariant& V) {
    if (rtl::VarIsNull(V) || rtl::VarIsEmpty(V)) {
        return TDateTime(0);
    }
    if (rtl::VarType(V) == rtl::varDate) {
        return rtl::VarToDateTime(V);
    }
    TDateTime Resultado;
    return rtl::TryStrToDateTime(Texto(V), Resultado) ? Resultado : TDateTime(0);
}

// A blank operand becomes the text "0", so an empty field compares as zero in the four ordering
// functions. Other operands keep their variant type, which VarCompare receives.
QVariant OperandoComparacao(const QVariant& V) {
    return Texto(V).trimmed().isEmpty() ? QVariant(QStringLiteral("0")) : V;
}

// The text without its first and last characters.
QString SemPontas(const QString& S) {
    return S.size() < 2 ? QString() : S.mid(1, S.size() - 2);
}

// A list argument of IN and CASE: brackets removed, split at every ",", each element trimmed.
TnStringArray ElementosLista(const QString& S) {
    QString Lista = S;
    // Brackets are removed wherever they stand and commas split even inside parentheses, so an
    // element may be a call with one argument, but one with two would be cut in half.
    Lista.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    TnStringArray Elementos = nUtil::StrToStrArray(Lista, QStringLiteral(","));
    for (QString& E : Elementos) {
        E = E.trimmed();
    }
    return Elementos;
}

// FuncFormState uses the numeric state as an index into this array, so the order is what gives
// each name its meaning: state 2 reads "dsEdit" and state 3 "dsInsert".
const std::array<const char*, 13> NomesEstados = {
    "dsInactive", "dsBrowse",   "dsEdit",     "dsInsert",    "dsSetKey",       "dsCalcFields", "dsFilter",
    "dsNewValue", "dsOldValue", "dsCurValue", "dsBlockRead", "dsInternalCalc", "dsOpening"};

using TTabelaFuncoes = QHash<QString, TnFieldExpressionFunc>;

// The 27 built-in names, built once.
const TTabelaFuncoes& TabelaFuncoes() {
    // Keys must be in upper case, because BuildFrom upper-cases the name it reads and Execute
    // looks it up exactly. Initialising a local static is thread-safe in C++, and the table is
    // only read afterwards.
    static const TTabelaFuncoes Tabela = {
        {QStringLiteral("IF"), &TExpression::FuncIf},
        {QStringLiteral("OR"), &TExpression::FuncOr},
        {QStringLiteral("AND"), &TExpression::FuncAnd},
        {QStringLiteral("NOT"), &TExpression::FuncNot},
        {QStringLiteral("SOMAR"), &TExpression::FuncSomar},
        {QStringLiteral("SUBTRAIR"), &TExpression::FuncSubtrair},
        {QStringLiteral("MULTIPLICAR"), &TExpression::FuncMultiplicar},
        {QStringLiteral("DIVIDIR"), &TExpression::FuncDividir},
        {QStringLiteral("VAZIO"), &TExpression::FuncVazio},
        {QStringLiteral("IN"), &TExpression::FuncIn},
        {QStringLiteral("CASE"), &TExpression::FuncCase},
        {QStringLiteral("CONTAINS"), &TExpression::FuncContains},
        {QStringLiteral("COPY"), &TExpression::FuncCopy},
        {QStringLiteral("ENTRE"), &TExpression::FuncEntre},
        {QStringLiteral("MAIORQUE"), &TExpression::FuncMaiorQue},
        {QStringLiteral("MENORQUE"), &TExpression::FuncMenorQue},
        {QStringLiteral("MAIORIGUAL"), &TExpression::FuncMaiorIgual},
        {QStringLiteral("MENORIGUAL"), &TExpression::FuncMenorIgual},
        {QStringLiteral("IGUAL"), &TExpression::FuncIgual},
        {QStringLiteral("DIFERENTE"), &TExpression::FuncDiferente},
        {QStringLiteral("INCDAY"), &TExpression::FuncIncDay},
        {QStringLiteral("INCMONTH"), &TExpression::FuncIncMonth},
        {QStringLiteral("INCYEAR"), &TExpression::FuncIncYear},
        {QStringLiteral("EXTERNO"), &TExpression::FuncExterno},
        {QStringLiteral("EXTERNOSEMCACHE"), &TExpression::FuncExternoSemCache},
        {QStringLiteral("FORMSTATE"), &TExpression::FuncFormState},
        {QStringLiteral("CHECKLISTBOXCONTAINS"), &TExpression::FuncCheckListBoxContains},
    };
    return Tabela;
}

}  // namespace

// ---- TExpression -----------------------------------------------------------------------------------

TExpression::TExpression(const QString& AExpressao, const TnDicValores* ADicValores)
    : FDicValores(ADicValores) {
    // Parsing happens in the constructor, so unbalanced or too deeply nested brackets throw before
    // anything is evaluated. The dictionary is held by pointer and must outlive this object.
    BuildFrom(AExpressao);
}

// Finds the outermost call by counting bracket depth. In "IF(VAZIO(X), 0, 1)" the first bracket
// sets FName to "IF", the inner pair takes the depth to 2 and back to 1, and the last bracket
// brings it to 0, leaving "VAZIO(X), 0, 1" as the argument text. Round and square brackets share
// one counter, and whatever follows the closing bracket is ignored.
void TExpression::BuildFrom(const QString& AString) {
    int Profundidade = 0;
    qsizetype Inicio = -1;
    for (qsizetype I = 0; I < AString.size(); ++I) {
        const QChar C = AString[I];
        if (EhAbertura(C)) {
            if (FName.isEmpty()) {
                FName = AString.left(I).toUpper().trimmed();
                Inicio = I;
            }
            if (++Profundidade > ProfundidadeMaxima) {
                throw ESintaxeInvalida(
                    QStringLiteral("Mais de %1 níveis de ( ou [ ").arg(ProfundidadeMaxima) +
                    AString.left(200));
            }
        } else if (EhFechamento(C)) {
            if (--Profundidade == 0) {
                SetStringParams(AString.mid(Inicio + 1, I - Inicio - 1).trimmed());
                break;
            }
        }
    }
    if (Profundidade > 0) {
        throw ESintaxeInvalida(QStringLiteral("Faltando um ) ou ] ") + AString);
    }
    // Without a function name the whole text becomes the single source for Execute, which tries it
    // as a registered name and then as a plain value.
    if (FName.isEmpty()) {
        SetStringParams(AString);
    }
}

void TExpression::SetStringParams(const QString& Value) {
    FStringParams = Value;
    if (!TemColchete(Value)) {
        FParams = nUtil::StrToStrArray(Value, QStringLiteral(","));
        return;
    }
    FParams += SepararParametros(Value);
}

// Splits at the commas of the outermost level only. An opening quote raises the depth like a
// bracket, so "A,B",F(1,2) gives the two elements A,B and F(1,2). Each element is trimmed and
// loses all its quotes, including those inside a nested call, so a quoted date there reaches the
// inner expression as unquoted text.
TnStringArray TExpression::SepararParametros(const QString& ATexto) {
    if (!TemColchete(ATexto)) {
        return nUtil::StrToStrArray(ATexto, QStringLiteral(","));
    }
    TnStringArray Elementos;
    const auto Adicionar = [&Elementos](QString Elemento) {
        Elementos.append(Elemento.trimmed().remove(QLatin1Char('"')));
    };
    int Profundidade = 0;
    bool EmAspas = false;
    qsizetype Inicio = 0;
    for (qsizetype I = 0; I < ATexto.size(); ++I) {
        const QChar C = ATexto[I];
        if (C == QLatin1Char(',') && Profundidade == 0) {
            Adicionar(ATexto.mid(Inicio, I - Inicio));
            Inicio = I + 1;
        } else if (EhAbertura(C)) {
            ++Profundidade;
        } else if (EhFechamento(C)) {
            --Profundidade;
        } else if (C == QLatin1Char('"')) {
            Profundidade += EmAspas ? -1 : 1;
            EmAspas = !EmAspas;
        }
        // The last element has no comma after it and is added at the final character. When that
        // character is itself a comma, both branches run and the list ends with an empty element.
        if (I == ATexto.size() - 1) {
            Adicionar(ATexto.mid(Inicio));
        }
    }
    return Elementos;
}

// Tries the name as written and then in upper case, the form in which RegistrarValor and GetValue
// store it, so names in expressions work in any case. The result still belongs to the dictionary;
// null means the name is not registered.
const TnFieldExpressionValue* TExpression::AcharValor(const QString& ATexto) const {
    if (FDicValores == nullptr || FDicValores->empty()) {
        return nullptr;
    }
    auto It = FDicValores->find(ATexto);
    if (It == FDicValores->end()) {
        It = FDicValores->find(ATexto.toUpper());
    }
    return It != FDicValores->end() ? It->second.get() : nullptr;
}

QVariant TExpression::Execute() {
    if (!FName.isEmpty()) {
        const TTabelaFuncoes& Tabela = TabelaFuncoes();
        const auto It = Tabela.constFind(FName);
        if (It != Tabela.constEnd()) {
            // The built-ins receive their evaluator as a callback, so each decides which arguments
            // to evaluate and when. FuncIf depends on this to leave the branch it does not take
            // unevaluated.
            const TnCheckExecuteFormula Avaliar = [this](const QString& AValue) {
                return AvaliarParametro(AValue);
            };
            return (this->*It.value())(FParams, Avaliar);
        }
    }
    // Also reached when the function name is unknown: FOO(X) gives the value registered for X, or
    // an empty text when there is none. Without a name, a single text returns itself, while an
    // unregistered text that splits into several parts gives an empty one.
    if (const TnFieldExpressionValue* const Valor = AcharValor(FStringParams.trimmed())) {
        return Valor->Valor;
    }
    if (!FName.isEmpty() || FParams.size() != 1) {
        return QString();
    }
    return FStringParams;
}

QVariant TExpression::AvaliarParametro(const QString& AValue) {
    const QString Valor = AValue.trimmed();
    // Only a round bracket starts a nested expression. A list such as [1,2] falls through to the
    // lookup and the literal, and so returns as text, which SomarOuSubtrair relies on to recognise
    // it.
    if (Valor.contains(QLatin1Char('('))) {
        // Registered values may hold list texts that SOMAR evaluates again; a cap on nesting keeps
        // such a loop from exhausting the stack.
        thread_local int Aninhamento = 0;
        if (Aninhamento >= AninhamentoMaximo) {
            throw ESintaxeInvalida(QStringLiteral("Mais de %1 expressões aninhadas ").arg(AninhamentoMaximo) +
                                   Valor.left(200));
        }
        ++Aninhamento;
        // The destructor lowers the counter on every way out, including an exception. Otherwise
        // one failed formula would leave this thread's count raised, and later valid ones would
        // reach the limit too early.
        struct TSaida {
            int& N;
            ~TSaida() { --N; }
        } Saida{Aninhamento};
        TExpression Aninhada(Valor, FDicValores);
        return Aninhada.Execute();
    }
    if (const TnFieldExpressionValue* const Registrado = AcharValor(Valor)) {
        return Registrado->Valor;
    }
    return LerLiteral(Valor);
}

// Turns a quoted date such as "01/02/2024" into a date variant and returns other text unchanged,
// with any quotes still in it. The test for a quote and a slash spares ordinary literals the
// regular expression. Text of the right shape that is no real date, such as "99/99/2024", throws
// instead of passing as text.
QVariant TExpression::LerLiteral(const QString& ATexto) {
    if (!ATexto.contains(QLatin1Char('"')) || !ATexto.contains(QLatin1Char('/'))) {
        return ATexto;
    }
    thread_local const QRegularExpression Data(QStringLiteral("\"\\d{2}/\\d{2}/\\d{4}\""));
    if (!Data.match(ATexto).hasMatch()) {
        return ATexto;
    }
    const QString SemAspas = QString(ATexto).remove(QLatin1Char('"'));
    TDateTime Resultado;
    if (!rtl::TryStrToDate(SemAspas, Resultado)) {
        throw Exception(QStringLiteral("Data inválida: ") + ATexto);
    }
    return rtl::VarFromDateTime(Resultado);
}

// Called before any argument is evaluated, so a call with the wrong count fails without side
// effects. The message rebuilds the call from its name and argument text: IF(A) is reported as
// "IF(A)".
void TExpression::ChecarQuantidade(const TnStringArray& P, qsizetype AMinimo, qsizetype AMaximo) const {
    if (P.size() < AMinimo || P.size() > AMaximo) {
        throw ESintaxeInvalida(FName + QLatin1Char('(') + FStringParams + QLatin1Char(')'));
    }
}

QVariant TExpression::FuncIf(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 2, 3);
    if (VerdadeIf(Avaliar(P[0]))) {
        // Both branches return trimmed text whatever the type of the value, so a number or date
        // chosen by IF reaches the caller as a string.
        return Texto(Avaliar(P[1])).trimmed();
    }
    // Two arguments and a false condition: no else-branch, an empty text.
    return P.size() == 3 ? Texto(Avaliar(P[2])).trimmed() : QString();
}

QVariant TExpression::FuncOr(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 1, 1);
    // The argument must be one bracketed list, as in OR([A, B]), because SemPontas drops the first
    // and last characters without checking what they are. Evaluation stops at the first true
    // element, so later ones are not run.
    for (const QString& Elemento : SepararParametros(SemPontas(P[0].trimmed()))) {
        if (VerdadeLogica(Avaliar(Elemento))) {
            return true;
        }
    }
    return false;
}

QVariant TExpression::FuncAnd(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 1, 1);
    for (const QString& Elemento : SepararParametros(SemPontas(P[0].trimmed()))) {
        // Mirrors FuncOr: the first element that is not true ends the evaluation.
        if (!VerdadeLogica(Avaliar(Elemento))) {
            return false;
        }
    }
    return true;
}

QVariant TExpression::FuncNot(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 1, 1);
    return !VerdadeLogica(Avaliar(P[0]));
}

// Shared by SOMAR and SUBTRAIR, with ASinal as 1 or -1. The second argument may evaluate to a
// list, whose elements are evaluated and summed before the sign is applied: SUBTRAIR(10, [1,2,3])
// gives 10 - 6 = 4.
QVariant TExpression::SomarOuSubtrair(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar,
                                      double ASinal) {
    ChecarQuantidade(P, 2, 2);
    const double A = NumeroFormatado(Avaliar(P[0]));
    const QVariant B = Avaliar(P[1]);
    const QString TextoB = Texto(B).trimmed();
    if (!TextoB.startsWith(QLatin1Char('['))) {
        return A + ASinal * NumeroFormatado(B);
    }
    double Soma = 0;
    for (const QString& Elemento : nUtil::StrToStrArray(SemPontas(TextoB), QStringLiteral(","))) {
        Soma += NumeroFormatado(Avaliar(Elemento));
    }
    return A + ASinal * Soma;
}

QVariant TExpression::FuncSomar(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    return SomarOuSubtrair(P, Avaliar, 1);
}

QVariant TExpression::FuncSubtrair(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    return SomarOuSubtrair(P, Avaliar, -1);
}

QVariant TExpression::FuncMultiplicar(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 2, 2);
    const double A = NumeroFormatado(Avaliar(P[0]));
    return A * NumeroFormatado(Avaliar(P[1]));
}

QVariant TExpression::FuncDividir(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 2, 2);
    const double A = NumeroFormatado(Avaliar(P[0]));
    const double B = NumeroFormatado(Avaliar(P[1]));
    // A zero on either side gives the integer 0, so dividing by zero yields 0 instead of an
    // infinity or an error.
    if (A != 0 && B != 0) {
        return A / B;
    }
    return QVariant(Integer(0));
}

QVariant TExpression::FuncVazio(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    // No argument counts as empty, and arguments after the first are ignored. A name that is not
    // registered evaluates to its own text, so VAZIO(X) is false unless X has been registered with
    // a blank value.
    return P.isEmpty() || Texto(Avaliar(P[0])).trimmed().isEmpty();
}

QVariant TExpression::FuncIn(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 2, 2);
    // The whole list is evaluated before the comparison starts, so an error in a late element
    // surfaces even when an earlier one would have matched.
    TnStringArray Elementos = ElementosLista(P[1]);
    for (QString& E : Elementos) {
        E = Texto(Avaliar(E));
    }
    const QString Valor = Texto(Avaliar(P[0]));
    for (const QString& E : Elementos) {
        if (IgualSemCaixaAscii(Valor, E)) {
            return true;
        }
    }
    return false;
}

// Pairs keys and values by position: with X = 2, CASE(X, [1,2], [A,B], Z) matches the second key
// and returns B. Keys, values and default are all evaluated before the search, unlike in FuncIf.
// With duplicate keys the first one wins.
QVariant TExpression::FuncCase(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 3, 4);
    TnStringArray Chaves = ElementosLista(P[1]);
    for (QString& E : Chaves) {
        E = Texto(Avaliar(E));
    }
    TnStringArray Valores = ElementosLista(P[2]);
    for (QString& E : Valores) {
        E = Texto(Avaliar(E));
    }
    const QString Padrao = P.size() == 4 ? Texto(Avaliar(P[3])) : QString();
    const QString Valor = Texto(Avaliar(P[0]));
    for (qsizetype I = 0; I < Chaves.size(); ++I) {
        if (IgualSemCaixaAscii(Chaves[I], Valor)) {
            // A key without a value at its position gives an empty text.
            return I < Valores.size() ? Valores[I] : QString();
        }
    }
    return Padrao;
}

QVariant TExpression::FuncContains(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 2, 2);
    const QString Texto1 = MaiusculasAscii(Texto(Avaliar(P[0])));
    const QVariant Parte = Avaliar(P[1]);
    // An empty text is contained in every string, so a null part is replaced by "~" and matches
    // only where that character occurs. Quotes are removed from the part but not from the text
    // being searched.
    QString TextoParte = rtl::VarIsNull(Parte) ? QStringLiteral("~") : Texto(Parte);
    TextoParte = MaiusculasAscii(TextoParte.remove(QLatin1Char('"')));
    return Texto1.contains(TextoParte);
}

QVariant TExpression::FuncCopy(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 3, 3);
    const QString S = Texto(Avaliar(P[0]));
    Integer Inicio = nUtil::VarToIntDef(Avaliar(P[1]), 0);
    const Integer Quantidade = nUtil::VarToIntDef(Avaliar(P[2]), 0);
    // Positions count from 1, and a smaller start is raised to 1. COPY(ABCDE, 2, 3) becomes mid(1,
    // 3) and gives BCD; a count running past the end is cut off there.
    if (Inicio < 1) {
        Inicio = 1;
    }
    if (Quantidade <= 0 || Inicio > S.size()) {
        return QString();
    }
    return S.mid(Inicio - 1, Quantidade);
}

// Both limits are included. A blank or unreadable limit becomes date 0, so a missing minimum
// admits any later date up to the maximum, while a missing maximum rejects every date after day 0.
QVariant TExpression::FuncEntre(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 3, 3);
    const double Valor = DataHora(Avaliar(P[0]));
    const double Minimo = DataHora(Avaliar(P[1]));
    const double Maximo = DataHora(Avaliar(P[2]));
    return Minimo <= Valor && Valor <= Maximo;
}

// AModo: 0 >, 1 <, 2 >=, 3 <=.
QVariant TExpression::Comparar(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar, int AModo) {
    ChecarQuantidade(P, 2, 2);
    const QVariant A = OperandoComparacao(Avaliar(P[0]));
    const QVariant B = OperandoComparacao(Avaliar(P[1]));
    const TVariantRelationship R = rtl::VarCompare(A, B);
    // Each mode names the relationships it accepts, so an outcome outside greater, less and equal
    // gives false in all four. Writing >= as "not less" would change that.
    switch (AModo) {
        case 0:
            return R == vrGreaterThan;
        case 1:
            return R == vrLessThan;
        case 2:
            return R == vrGreaterThan || R == vrEqual;
        default:
            return R == vrLessThan || R == vrEqual;
    }
}

QVariant TExpression::FuncMaiorQue(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    return Comparar(P, Avaliar, 0);
}
QVariant TExpression::FuncMenorQue(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    return Comparar(P, Avaliar, 1);
}
QVariant TExpression::FuncMaiorIgual(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    return Comparar(P, Avaliar, 2);
}
QVariant TExpression::FuncMenorIgual(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    return Comparar(P, Avaliar, 3);
}

// Compares text exactly, apart from quotes: 1 and 1.0 differ, and so do A and a, although IN would
// accept the latter pair.
QVariant TExpression::FuncIgual(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 2, 2);
    const QString A = Texto(Avaliar(P[0])).remove(QLatin1Char('"'));
    const QString B = Texto(Avaliar(P[1])).remove(QLatin1Char('"'));
    return A == B;
}

QVariant TExpression::FuncDiferente(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    return !FuncIgual(P, Avaliar).toBool();
}

QVariant TExpression::FuncIncDay(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 2, 2);
    const TDateTime Data = DataHora(Avaliar(P[0]));
    // Without a valid date the result is an empty text, and the second argument is not evaluated.
    if (Data.Value == 0) {
        return QString();
    }
    return rtl::VarFromDateTime(rtl::IncDay(Data, rtl::VarToInt(Avaliar(P[1]))));
}

QVariant TExpression::IncMeses(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar,
                               int AMesesPorUnidade) {
    ChecarQuantidade(P, 2, 2);
    if (DataHora(Avaliar(P[0])).Value == 0) {
        return QString();
    }
    const TDateTime Data = DataHora(Avaliar(P[0]));
    const Integer Unidades = rtl::VarToInt(Avaliar(P[1]));
    // Years arrive as 12 months per unit, so INCYEAR with 2 adds 24 months. The product is formed
    // in 64 bits because the multiplication could overflow an int.
    return rtl::VarFromDateTime(
        rtl::IncMonth(Data, static_cast<int>(static_cast<Int64>(Unidades) * AMesesPorUnidade)));
}

QVariant TExpression::FuncIncMonth(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    return IncMeses(P, Avaliar, 1);
}

QVariant TExpression::FuncIncYear(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    return IncMeses(P, Avaliar, 12);
}

QVariant TExpression::FuncExterno(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 2, 2);
    const QString Nome = P[0].toUpper();
    TnStringArray Elementos = SepararParametros(SemPontas(P[1].trimmed()));
    // The cache key combines the upper-case name with the evaluated elements, so the same call
    // with other field values gets its own entry.
    QString Chave = Nome;
    for (QString& E : Elementos) {
        E = Texto(Avaliar(E));
        nUtil::ConcatenarComSeparador(Chave, E, QStringLiteral(";"));
    }
    TnFieldExpressionFunctions* const Funcoes = nFieldExpressions_U::PegarFuncoes();
    const TnFieldExpressionFuncExterna Funcao = Funcoes->GetFunction(Nome);
    // An unregistered name returns before the cache is touched, so no empty result is stored for
    // it and a later registration takes effect at once.
    if (!Funcao) {
        return QVariant();
    }
    QVariant Resultado;
    if (Funcoes->LerCache(Chave, Resultado)) {
        return Resultado;
    }
    // Called outside the registry's lock: the function may evaluate expressions itself.
    Resultado = Funcao(Elementos);
    // No lock is held between LerCache and here, so two threads that both miss may each call the
    // function; the later insert replaces the earlier one.
    Funcoes->GravarCache(Chave, Resultado);
    return Resultado;
}

QVariant TExpression::FuncExternoSemCache(const TnStringArray& P, const TnCheckExecuteFormula&) {
    ChecarQuantidade(P, 2, 2);
    const TnFieldExpressionFuncExterna Funcao =
        nFieldExpressions_U::PegarFuncoes()->GetFunction(P[0].toUpper());
    if (!Funcao) {
        return QVariant();
    }
    // The elements are passed as written, without evaluation: for [X] the function receives the
    // text X, where EXTERNO would pass the value registered for X.
    return Funcao(SepararParametros(SemPontas(P[1].trimmed())));
}

QVariant TExpression::FuncFormState(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    ChecarQuantidade(P, 1, 1);
    const QString Valor = Texto(Avaliar(P[0])).trimmed();
    // A result that differs from the argument itself means the name was registered, and that value
    // is the answer. Otherwise the argument is passed to the PegarEstadoForm hook, if one is
    // assigned.
    if (!Valor.isEmpty() && Valor != P[0]) {
        return Valor;
    }
    if (!nFieldExpressions_U::PegarEstadoForm.Atribuido()) {
        return QString();
    }
    // The conversion to an unsigned type turns a negative state into a very large number, so the
    // single bound check below covers both ends.
    const auto Estado = static_cast<std::size_t>(nFieldExpressions_U::PegarEstadoForm(P[0]));
    return Estado < NomesEstados.size() ? QString::fromLatin1(NomesEstados[Estado]) : QString();
}

QVariant TExpression::FuncCheckListBoxContains(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar) {
    // Fewer than two arguments: an empty text.
    if (P.size() < 2) {
        return QString();
    }
    // Wrapping both texts in semicolons makes only whole entries match: ";10;21;" does not contain
    // ";1;". An empty item in an empty list gives true, since both become ";;".
    const QString Lista = QLatin1Char(';') + Texto(Avaliar(P[0])) + QLatin1Char(';');
    const QString Item = QLatin1Char(';') + Texto(Avaliar(P[1])) + QLatin1Char(';');
    return Lista.contains(Item);
}

// ---- TnFieldExpressionExecutor ---------------------------------------------------------------------

QVariant TnFieldExpressionExecutor::Execute(const QString& AExpressao, TFieldType ATipoRetornoExperado) {
    TExpression Expressao(AExpressao, &FDicValores);
    QVariant Resultado = Expressao.Execute();
    // Only ftFloat changes the result; other expected types get the value as evaluated. The first
    // point becomes a comma, so 1234.5 is returned as the text "1234,5".
    if (ATipoRetornoExperado == ftFloat) {
        // A null result cannot become text here: the platform's conversion error.
        QString S = rtl::VarAsType(Resultado, rtl::varUString).toString();
        const qsizetype Ponto = S.indexOf(QLatin1Char('.'));
        if (Ponto >= 0) {
            S[Ponto] = QLatin1Char(',');
        }
        Resultado = S;
    }
    return Resultado;
}

void TnFieldExpressionExecutor::RegistrarValor(const QString& ANome, const QVariant& AValor) {
    const QString Nome = ANome.toUpper();
    // Registering a name again destroys the earlier value object, so a pointer obtained from
    // GetValue for that name must not be used afterwards.
    FDicValores[Nome] = std::make_unique<TnFieldExpressionValue>(Nome, AValor);
}

// Creates a missing entry with an empty text, so the result is never null. From then on the name
// evaluates to that empty text instead of to itself. The executor keeps ownership.
TnFieldExpressionValue* TnFieldExpressionExecutor::GetValue(const QString& ANome) {
    const QString Nome = ANome.toUpper();
    std::unique_ptr<TnFieldExpressionValue>& Valor = FDicValores[Nome];
    if (!Valor) {
        Valor = std::make_unique<TnFieldExpressionValue>(Nome, QString());
    }
    return Valor.get();
}

void TnFieldExpressionExecutor::RegistrarDatasetFields(TDataSet* ADataset) {
    if (ADataset == nullptr || !ADataset->Active()) {
        return;
    }
    for (Integer I = 0; I < ADataset->FieldCount(); ++I) {
        const TField* const Campo = ADataset->Fields()->Fields(I);
        // Null fields are registered too, so their names resolve to Null rather than falling back
        // to literal text. The values are a snapshot, and later changes to the dataset need
        // another call.
        RegistrarValor(Campo->FieldName(), Campo->IsNull() ? rtl::Null() : Campo->Value());
    }
}

namespace {
// The field's expression set, when its dataset is editing and it has a definition with one.
TnExpressoesField* ExpressoesEmEdicao(TField* AField) {
    if (AField == nullptr || AField->DataSet() == nullptr) {
        return nullptr;
    }
    const TDataSetState Estado = AField->DataSet()->State();
    if (Estado != dsEdit && Estado != dsInsert) {
        return nullptr;
    }
    TObject* const Definicao = nUtil::PegarDefinicao(AField);
    if (Definicao == nullptr) {
        return nullptr;
    }
    // The set is found through the published property name, so a definition of any class can
    // supply one. The final cast gives null if the property holds some other kind of object.
    const TPropInfo* const Prop = Definicao->ClassType()->FindProperty(QStringLiteral("Expressoes"));
    if (Prop == nullptr) {
        return nullptr;
    }
    return dynamic_cast<TnExpressoesField*>(Prop->GetObject(Definicao));
}
}  // namespace

void TnFieldExpressionExecutor::ExecuteDatasetClearExpression(TField* AField) {
    const TnExpressoesField* const Expressoes = ExpressoesEmEdicao(AField);
    if (Expressoes == nullptr || Expressoes->ExpressaoClear().isEmpty() || AField->IsNull()) {
        return;
    }
    TnFieldExpressionExecutor Executor;
    Executor.RegistrarDatasetFields(AField->DataSet());
    // Execute converts nothing for ftBoolean, so the comparison with true has to cope with a text
    // as well, which is what an expression built on IF returns.
    if (rtl::VarEquals(Executor.Execute(Expressoes->ExpressaoClear(), ftBoolean), QVariant(true))) {
        AField->Clear();
    }
}

void TnFieldExpressionExecutor::ExecuteDatasetValueExpression(TField* AField) {
    const TnExpressoesField* const Expressoes = ExpressoesEmEdicao(AField);
    if (Expressoes == nullptr || Expressoes->ExpressaoValue().isEmpty()) {
        return;
    }
    // A value already present is kept unless ForcarValor is set, so the expression normally acts
    // as a default for null fields.
    if (!AField->IsNull() && !Expressoes->ForcarValor()) {
        return;
    }
    TnFieldExpressionExecutor Executor;
    Executor.RegistrarDatasetFields(AField->DataSet());
    const QVariant Resultado = Executor.Execute(Expressoes->ExpressaoValue(), ftString);
    if (rtl::VarIsNull(Resultado)) {
        return;
    }
    const QString S = Texto(Resultado);
    // A null or empty result leaves the field untouched even with ForcarValor, so emptying a field
    // is left to ExpressaoClear. Apostrophes are stripped from the text before it is entered.
    if (!S.isEmpty()) {
        AField->SetEditText(QString(S).remove(QLatin1Char('\'')));
    }
}

// ---- TnFieldExpressionFunctions --------------------------------------------------------------------

namespace {
// Guards only the GFuncoes pointer. The functions and cached results inside the registry have
// their own lock, FLock.
QMutex GTravaFuncoes;
TnFieldExpressionFunctions* GFuncoes = nullptr;
}  // namespace

TnFieldExpressionFunctions::~TnFieldExpressionFunctions() {
    nUtil::RemoverUtilitario(this);
    const QMutexLocker Trava(&GTravaFuncoes);
    // The shared pointer is reset only by the instance it refers to. PegarFuncoes then creates a
    // new registry on its next call instead of returning a destroyed one.
    if (GFuncoes == this) {
        GFuncoes = nullptr;
    }
}

void TnFieldExpressionFunctions::RegisterFunction(const QString& AName,
                                                  const TnFieldExpressionFuncExterna& AFunction) {
    const QMutexLocker Trava(&FLock);
    // Names are stored in upper case, matching GetFunction. A second registration replaces the
    // function, but results already cached stay until ClearCache or Reiniciar.
    FDicFuncoes.insert(AName.toUpper(), AFunction);
}

TnFieldExpressionFuncExterna TnFieldExpressionFunctions::GetFunction(const QString& AName) const {
    const QMutexLocker Trava(&FLock);
    // An unknown name gives a default-constructed function, which callers test before calling. The
    // copy lets them run it after the lock is released.
    return FDicFuncoes.value(AName.toUpper());
}

void TnFieldExpressionFunctions::ClearCache() {
    const QMutexLocker Trava(&FLock);
    FCacheFuncExterna.clear();
}

// Reports a hit separately from the value because a cached result may itself be null. On a miss
// AValor is left unchanged.
bool TnFieldExpressionFunctions::LerCache(const QString& AChave, QVariant& AValor) const {
    const QMutexLocker Trava(&FLock);
    const auto It = FCacheFuncExterna.constFind(AChave);
    if (It == FCacheFuncExterna.constEnd()) {
        return false;
    }
    AValor = It.value();
    return true;
}

void TnFieldExpressionFunctions::GravarCache(const QString& AChave, const QVariant& AValor) {
    const QMutexLocker Trava(&FLock);
    FCacheFuncExterna.insert(AChave, AValor);
}

void TnFieldExpressionFunctions::Reiniciar() {
    // Both containers are emptied under one lock, so no other thread sees cached results without
    // the functions they came from.
    const QMutexLocker Trava(&FLock);
    FDicFuncoes.clear();
    FCacheFuncExterna.clear();
}

namespace nFieldExpressions_U {

TnFieldExpressionFunctions* PegarFuncoes() {
    const QMutexLocker Trava(&GTravaFuncoes);
    // The first call creates the registry while the mutex is held. QMutex is not recursive, so the
    // registry's constructor must not call PegarFuncoes.
    return GFuncoes != nullptr ? GFuncoes : nUtil::CriarUtilitario(GFuncoes);
}

void ReiniciarFuncoes() {
    // Empties the registry but keeps the object, so pointers already obtained from PegarFuncoes
    // stay valid. If none exists yet, this call creates it.
    PegarFuncoes()->Reiniciar();
}

}  // namespace nFieldExpressions_U
