#pragma once
// The field-expression language: small prefix expressions of Portuguese function names that
// decide whether a field or report parameter is enabled, visible or required, which mask applies,
// when a field is cleared and which value it receives.
//
//   TnFieldExpressionExecutor Executor;
//   Executor.RegistrarValor("DATA", rtl::Null());
//   Executor.Execute("IF(VAZIO(DATA), 0, 1)", ftString);   // "0"
//
// Numbers in an expression are texts until a function reads them as numbers; names are found
// whatever their case. External functions registered at run time (EXTERNO) keep their results
// in a process-wide cache until ClearCache. The registry and its cache are locked, so evaluation
// may run on any thread; an executor itself belongs to one thread.
#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_map>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DB.h"
#include "platform/rtl/Exceptions.h"

class TDataSet;
class TField;
class TExpression;

// "Sintaxe inválida na fórmula: " + AMetodo.
class ESintaxeInvalida : public Exception {
public:
    explicit ESintaxeInvalida(const QString& AMetodo);
    const char* ClassName() const noexcept override { return "ESintaxeInvalida"; }
};

// Evaluates one argument text of an expression.
using TnCheckExecuteFormula = std::function<QVariant(const QString& AValue)>;
// A built-in function: the argument texts and the evaluator of one argument.
using TnFieldExpressionFunc = QVariant (TExpression::*)(const TnStringArray& AParams,
                                                        const TnCheckExecuteFormula& AOnCheckExecuteFormula);
// An external function: the element texts of its list.
using TnFieldExpressionFuncExterna = std::function<QVariant(const TnStringArray& AParams)>;

// A named value: the upper-cased name and its value.
class TnFieldExpressionValue : public TObject {
    TARNEX_CLASS(TnFieldExpressionValue, TObject)
public:
    TnFieldExpressionValue() = default;
    TnFieldExpressionValue(const QString& ANome, const QVariant& AValor) : Nome(ANome), Valor(AValor) {}
    QString Nome;
    QVariant Valor;
};

// Upper-cased name to value, owning the values.
using TnDicValores = std::unordered_map<QString, std::unique_ptr<TnFieldExpressionValue>>;

// One expression: parsed from its text, evaluated over a shared dictionary of values.
class TExpression {
public:
    // Parses AExpressao (ESintaxeInvalida for an unclosed bracket or nesting deeper than
    // ProfundidadeMaxima). ADicValores is not owned and may be nil.
    TExpression(const QString& AExpressao, const TnDicValores* ADicValores);

    QVariant Execute();

    const QString& Name() const { return FName; }
    const QString& StringParams() const { return FStringParams; }
    // Splits the text into Params: without brackets the list is replaced, with brackets the
    // elements are appended.
    void SetStringParams(const QString& Value);
    const TnStringArray& Params() const { return FParams; }

    // Brackets nested deeper than this raise ESintaxeInvalida.
    static constexpr int ProfundidadeMaxima = 64;
    // Nested evaluations deeper than this (on one thread) raise ESintaxeInvalida.
    static constexpr int AninhamentoMaximo = 256;

    // The split of an argument text: at every "," when it holds no "(" nor "[" (elements as
    // written), else at the commas outside brackets and double quotes (elements trimmed, without
    // double quotes).
    static TnStringArray SepararParametros(const QString& ATexto);
    // A literal: the text, or a date when it holds a double-quoted dd/mm/yyyy.
    static QVariant LerLiteral(const QString& ATexto);
    // Evaluates one argument: a nested expression when it holds "(", a registered value, or a
    // literal.
    QVariant AvaliarParametro(const QString& AValue);

    // The built-in functions.
    QVariant FuncIf(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncOr(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncAnd(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncNot(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncSomar(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncSubtrair(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncMultiplicar(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncDividir(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncVazio(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncIn(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncCase(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncContains(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncCopy(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncEntre(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncMaiorQue(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncMenorQue(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncMaiorIgual(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncMenorIgual(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncIgual(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncDiferente(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncIncDay(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncIncMonth(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncIncYear(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncExterno(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncExternoSemCache(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncFormState(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);
    QVariant FuncCheckListBoxContains(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar);

private:
    void BuildFrom(const QString& AString);
    // ESintaxeInvalida "NAME(args)" unless the count is between AMinimo and AMaximo.
    void ChecarQuantidade(const TnStringArray& P, qsizetype AMinimo, qsizetype AMaximo) const;
    const TnFieldExpressionValue* AcharValor(const QString& ATexto) const;
    QVariant Comparar(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar, int AModo);
    QVariant SomarOuSubtrair(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar, double ASinal);
    QVariant IncMeses(const TnStringArray& P, const TnCheckExecuteFormula& Avaliar, int AMesesPorUnidade);

    QString FName;
    QString FStringParams;
    TnStringArray FParams;
    const TnDicValores* FDicValores = nullptr;
};

// Holds named values and evaluates expressions over them.
class TnFieldExpressionExecutor {
public:
    TnFieldExpressionExecutor() = default;
    TnFieldExpressionExecutor(const TnFieldExpressionExecutor&) = delete;
    TnFieldExpressionExecutor& operator=(const TnFieldExpressionExecutor&) = delete;

    // The result as evaluated; with ftFloat its text with the first "." made ",".
    QVariant Execute(const QString& AExpressao, TFieldType ATipoRetornoExperado);
    // Stores (or replaces) the value under the upper-cased name.
    void RegistrarValor(const QString& ANome, const QVariant& AValor);
    // The value under the upper-cased name, created with an empty text when missing.
    TnFieldExpressionValue* GetValue(const QString& ANome);
    // Every field of an active dataset, in order, with its value (Null for a null field).
    void RegistrarDatasetFields(TDataSet* ADataset);

    // On a dataset in edit or insert state, through the field's definition ("Definicao") and its
    // "Expressoes": a true clear expression sets a non-null field to null; a value expression
    // fills a null field (any field with ForcarValor) with its result as edit text, without
    // apostrophes.
    static void ExecuteDatasetClearExpression(TField* AField);
    static void ExecuteDatasetValueExpression(TField* AField);

    const TnDicValores& Valores() const { return FDicValores; }

private:
    TnDicValores FDicValores;
};

// The process-wide registry of external functions and the result cache of EXTERNO.
class TnFieldExpressionFunctions : public TObject {
    TARNEX_CLASS(TnFieldExpressionFunctions, TObject)
public:
    TnFieldExpressionFunctions() = default;
    ~TnFieldExpressionFunctions() override;

    void RegisterFunction(const QString& AName, const TnFieldExpressionFuncExterna& AFunction);
    // Empty when none is registered under the upper-cased name.
    TnFieldExpressionFuncExterna GetFunction(const QString& AName) const;
    void ClearCache();

    bool LerCache(const QString& AChave, QVariant& AValor) const;
    void GravarCache(const QString& AChave, const QVariant& AValor);
    // Functions and cache emptied (tests).
    void Reiniciar();

private:
    mutable QMutex FLock;
    QHash<QString, TnFieldExpressionFuncExterna> FDicFuncoes;
    QHash<QString, QVariant> FCacheFuncExterna;
};

namespace nFieldExpressions_U {
// The process-wide registry, created on first use and released by nUtil::DestruirUtilitarios.
TnFieldExpressionFunctions* PegarFuncoes();
// Empties the registry's functions and cache (tests).
void ReiniciarFuncoes();

// Form name to the state of the form's main dataset; filled by the form framework.
using TPegarEstadoFormRotina = TDataSetState(const QString& ANomeForm);
inline constinit nUtil::TGanchoRotina<TPegarEstadoFormRotina> PegarEstadoForm;
}  // namespace nFieldExpressions_U
