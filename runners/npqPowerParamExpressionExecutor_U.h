#pragma once
// TParamExpressionExecutor: the expressions of a parameter set (each parameter's Expressoes)
// evaluated over the current values and applied to the parameter screen: frames enabled,
// required, shown, cleared, masked and filled. The process and report modules run it once the
// form is configured and on every change the set reports.
//
//   TParamExpressionExecutor X;
//   X.ExecuteExpressions(&Params);   // values registered, then every parameter in list order
//
// The evaluator keeps its named values between calls. Main thread only.
#include <QString>

#include "core/nFieldExpressions_U.h"

class TnpqPowerParam;
class TnpqParamItem;
class TnFraControle;

class TParamExpressionExecutor {
public:
    TParamExpressionExecutor() = default;
    TParamExpressionExecutor(const TParamExpressionExecutor&) = delete;
    TParamExpressionExecutor& operator=(const TParamExpressionExecutor&) = delete;

    // 1. Every parameter whose frame is no check box has its current value (the frame's text,
    //    else the value) registered under its alias; a value that fails is skipped.
    // 2. Per parameter in list order: with a frame that is no check box and not deleted, its
    //    Enabled, Required, Visible, Clear and Mask expressions; then, for all, a Value expression
    //    fills a blank value (any value with ForcarValor), and the new value is registered for the
    //    parameters after it. An expression that fails stops the pass (the ones before stay set).
    void ExecuteExpressions(TnpqPowerParam* _APowerParam);

    // The mask rule: a numeric field takes the mask as display format (the text written back);
    // otherwise the field's edit mask becomes the mask and the frame's digits are fitted to its
    // "9" positions (left-padded with "0", or only the last ones kept). EnFraControle "field é
    // nil" for a frame without field.
    static void AplicarMascara(TnFraControle* AFrame, const QString& AMascara);

    TnFieldExpressionExecutor& FieldExpression() { return FFieldExpression; }

private:
    TnFieldExpressionExecutor FFieldExpression;
};
