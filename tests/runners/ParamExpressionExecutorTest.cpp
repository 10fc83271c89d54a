// The parameter expressions over a real parameter screen: which parameters take which
// expressions, Value filling and its order, the mask rule, and the failures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDCheck_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"
#include "runners/npqPowerParamExpressionExecutor_U.h"
#include "tests/support/MessageScript.h"

namespace {

// Runs the expression executor over a parameter set and reads back what it did to real frames on a
// scroll box. Add puts parameters with their expressions into Set, DisplayParamsMake builds the
// frames, and ExecuteExpressions applies flags, values and masks to them. Where the frames are not
// built, values are read from the parameter items instead. Expressions refer to other parameters
// by alias, so the order of the Add calls decides which values a later one sees.
class ParamExpressions : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nData::Inicializar();
        Form = std::make_unique<TForm>(nullptr);
        Panel = new TScrollBox(Form.get());
        Panel->SetName("Panel");
        Panel->SetParent(Form.get());
        Panel->SetBounds(0, 0, 600, 800);
        Set.SetDataModel(&Model);
        Set.SetCaption("Tela");
    }
    TnpqParamItem* Add(const QString& Alias, const QString& Value,
                       const std::function<void(TnpqParamDef&)>& Change = {}) {
        // Change edits the definition before AddParam receives it, so a test can set expressions
        // and control type that are in place when the frame is built.
        TnpqParamDef Def;
        Def.Alias = Alias;
        Def.Value = Value;
        Def.ParType = npqptUser;
        if (Change) {
            Change(Def);
        }
        TnpqParamItem* Item = Set.Params(Set.AddParam(Def));
        // The position follows the count after adding, so the first parameter gets 1, the next 2,
        // and the list keeps the order of the calls.
        Item->SetPosition(static_cast<SmallInt>(Set.Count()));
        return Item;
    }
    TnFraControle* Frame(const QString& Alias) { return Set.EdFindFieldControl(Alias); }
    // Needs a parameter that has a frame; the pointer is used unchecked.
    QString Texto(const QString& Alias) { return Frame(Alias)->Text(); }

    // Members are destroyed in reverse order: the form with its frames goes before Set, and Model
    // goes last because Set was given its address.
    TnpqModel Model;
    TnpqPowerParam Set;
    std::unique_ptr<TForm> Form;
    TScrollBox* Panel = nullptr;
    TParamExpressionExecutor X;
};

TEST_F(ParamExpressions, FlagsReachTheFramesAndValuesFillInListOrder) {
    Add("pEnabled", "a", [](TnpqParamDef& D) { D.ExpressaoEnabled = "0"; });
    // A word that is a known alias stands for that parameter's value, and another word stands for
    // itself. Here "a" from pEnabled is compared with the literal a, which makes the field
    // required.
    Add("pRequired", "a", [](TnpqParamDef& D) { D.ExpressaoRequired = "IGUAL(pEnabled, a)"; });
    Add("pVisible", "a", [](TnpqParamDef& D) { D.ExpressaoVisible = "0"; });
    Add("pClear", "apagar", [](TnpqParamDef& D) { D.ExpressaoClear = "1"; });
    Add("pA", "", [](TnpqParamDef& D) { D.ExpressaoValue = "calculado"; });
    Add("pB", "", [](TnpqParamDef& D) { D.ExpressaoValue = "pA"; });  // sees pA's new value
    // A parameter that already has a value keeps it; the value expression fills empty ones unless
    // ForcarValue is set, as in pForcado.
    Add("pDigitado", "meu", [](TnpqParamDef& D) { D.ExpressaoValue = "outro"; });
    Add("pForcado", "meu", [](TnpqParamDef& D) {
        D.ExpressaoValue = "outro";
        D.ForcarValue = true;
    });
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    // Both flags start out true, so the false values found afterwards come from the expressions.
    ASSERT_TRUE(Set.EdEnabledField("pEnabled"));
    ASSERT_TRUE(Set.EdVisibleField("pVisible"));
    X.ExecuteExpressions(&Set);
    EXPECT_FALSE(Set.EdEnabledField("pEnabled"));
    EXPECT_TRUE(Set.EdRequiredField("pRequired"));
    EXPECT_FALSE(Set.EdVisibleField("pVisible"));
    EXPECT_EQ(Texto("pClear"), "");
    EXPECT_EQ(Texto("pA"), "calculado");
    EXPECT_EQ(Texto("pB"), "calculado");
    EXPECT_EQ(Texto("pDigitado"), "meu");
    EXPECT_EQ(Texto("pForcado"), "outro");
}

TEST_F(ParamExpressions, ACheckBoxTakesOnlyItsValueExpressionAndIsNotRegistered) {
    Add("pCheck", "1", [](TnpqParamDef& D) {
        D.CtrlType = ntcCheckBox;
        D.ExpressaoEnabled = "0";
        D.ExpressaoVisible = "0";
    });
    Add("pCheckValor", "1", [](TnpqParamDef& D) {
        D.CtrlType = ntcCheckBox;
        D.ExpressaoValue = "0";
        D.ForcarValue = true;
    });
    // An unregistered alias is just a word: pCheck is compared as the text "pCheck" with 1, which
    // fails, although the box itself holds 1.
    Add("pLeitor", "",
        [](TnpqParamDef& D) { D.ExpressaoValue = "IF(IGUAL(pCheck, 1), registrado, naoregistrado)"; });
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    ASSERT_NE(dynamic_cast<TnFraCtrlNDCheckBox*>(Frame("pCheck")), nullptr);
    // Makes sure the box does hold 1, so that "naoregistrado" cannot be the result of an empty
    // value.
    ASSERT_EQ(Texto("pCheck"), "1");
    X.ExecuteExpressions(&Set);
    EXPECT_TRUE(Set.EdEnabledField("pCheck"));
    EXPECT_TRUE(Set.EdVisibleField("pCheck"));
    EXPECT_EQ(Texto("pCheckValor"), "0");
    EXPECT_EQ(Texto("pLeitor"), "naoregistrado");
}

TEST_F(ParamExpressions, ParametersWithoutFrameTakeTheirValueExpression) {
    // DisplayParamsMake is not called, so the result goes to the item. The second parameter names
    // the first and receives "valor", which shows that a value just filled is visible to later
    // expressions.
    TnpqParamItem* A = Add("pSemTela", "", [](TnpqParamDef& D) { D.ExpressaoValue = "valor"; });
    TnpqParamItem* B = Add("pSemTela2", "", [](TnpqParamDef& D) {
        D.ExpressaoValue = "pSemTela";
        D.ExpressaoEnabled = "0";  // no frame: nothing to apply
    });
    X.ExecuteExpressions(&Set);
    EXPECT_EQ(A->Value(), "valor");
    EXPECT_EQ(B->Value(), "valor");
}

TEST_F(ParamExpressions, MaskFitsTheDigitsToTheNinePositions) {
    struct TCaso {
        const char* Texto;
        const char* Esperado;
    };
    // Separators are dropped and the digits are set against the right end of the mask's eleven
    // digit positions, with zeros in front. 12345 becomes 00000012345 and shows as 000.000.123-45;
    // of thirteen digits the first two are lost, leaving 34567890123.
    const TCaso Casos[] = {
        {"12345", "000.000.123-45"},
        {"1234567890123", "345.678.901-23"},  // only the last eleven digits
        {"123.456.789-01", "123.456.789-01"},
        {"", "000.000.000-00"},
    };
    for (const TCaso& C : Casos) {
        // Each case starts with an empty set, so the alias pCpf can be used again.
        Set.Clear();
        Add("pCpf", C.Texto, [](TnpqParamDef& D) { D.ExpressaoMask = "999.999.999-99"; });
        ASSERT_TRUE(Set.DisplayParamsMake(Panel));
        X.ExecuteExpressions(&Set);
        EXPECT_EQ(Texto("pCpf"), C.Esperado) << C.Texto;
        EXPECT_EQ(Frame("pCpf")->FieldValido()->EditMask(), "999.999.999-99");
    }
}

TEST_F(ParamExpressions, ANumericFieldTakesTheMaskAsDisplayFormat) {
    auto* Numero = dynamic_cast<TnFraCtrlND*>(nUtilFrame::CriarFraControleND(ntcEdit, Form.get()));
    Numero->SetParent(Panel);
    // The float type gives the frame a numeric field. For such a field the mask becomes the
    // display format and the edit mask stays empty, where the text field above took it as edit
    // mask.
    Numero->CriarField(ftFloat);
    Numero->SetText("1234,5");
    TParamExpressionExecutor::AplicarMascara(Numero, "#,##0.00");
    auto* Campo = dynamic_cast<TNumericField*>(Numero->FieldValido());
    ASSERT_NE(Campo, nullptr);
    EXPECT_EQ(Campo->DisplayFormat(), "#,##0.00");
    EXPECT_EQ(Campo->EditMask(), "");
}

// A frame whose text cannot be read.
class TFraIlegivel : public TnFraCtrlNDEdit {
public:
    using TnFraCtrlNDEdit::TnFraCtrlNDEdit;

protected:
    QString GetFrameText() const override { throw Exception("ilegível"); }
};

TEST_F(ParamExpressions, AValueThatCannotBeReadIsLeftOutOfTheRegistration) {
    TnpqParamItem* Ruim = Add("pRuim", "x");
    Add("pOk", "1");
    TnpqParamItem* Leitor =
        Add("pLeitor", "", [](TnpqParamDef& D) { D.ExpressaoValue = "IF(IGUAL(pOk, 1), ok, falhou)"; });
    // The unreadable frame belongs to the first parameter, so reading fails before pOk has its
    // turn. If that error ended the registration, pOk would be compared as a plain word and the
    // result would be "falhou".
    Ruim->SetControl(new TFraIlegivel(Form.get()));
    X.ExecuteExpressions(&Set);
    EXPECT_EQ(Leitor->Value(), "ok");
}

TEST_F(ParamExpressions, FailuresStopThePassOrNameTheMissingField) {
    Add("pAntes", "a", [](TnpqParamDef& D) { D.ExpressaoEnabled = "0"; });
    // The closing parenthesis is missing, which raises the syntax error in the middle of the list.
    Add("pRuim", "", [](TnpqParamDef& D) { D.ExpressaoValue = "IF(A, B"; });
    Add("pDepois", "", [](TnpqParamDef& D) { D.ExpressaoValue = "nunca"; });
    ASSERT_TRUE(Set.DisplayParamsMake(Panel));
    // What was applied before the failing parameter stays applied, and the parameters after it are
    // not reached.
    EXPECT_THROW(X.ExecuteExpressions(&Set), ESintaxeInvalida);
    EXPECT_FALSE(Set.EdEnabledField("pAntes")) << "set before the failure";
    EXPECT_EQ(Texto("pDepois"), "");

    // A frame without field.
    Set.Clear();
    TnpqParamItem* Item = Add("pSemCampo", "1", [](TnpqParamDef& D) { D.ExpressaoMask = "99"; });
    // CriarField is not called, so the frame has no field that could take the mask, and the
    // executor lets the resulting error through to the caller.
    auto* Solto = new TnFraCtrlNDEdit(Form.get());
    Solto->SetParent(Panel);
    Item->SetControl(Solto);
    try {
        X.ExecuteExpressions(&Set);
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().endsWith("field é nil"))
            << E.Message().toStdString();  // the frame's own error
    }
}

}  // namespace
