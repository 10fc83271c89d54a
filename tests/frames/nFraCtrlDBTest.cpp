// Data-bound field frames over a client dataset of typed fields on an offscreen form, typed
// into through the live window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QString>
#include <memory>

#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "ui/nDBEdit_U.h"
#include "ui/nLabel_U.h"
#include "ui/nScrollBox_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

TnFieldDefinicao* Def(TField* F) {
    return dynamic_cast<ICampoDefinido*>(F)->Definicao();
}

class FraCtrlDBTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }

    void SetUp() override {
        rtl::ResetFormatSettings();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 500);
        Caixa = new TnScrollBox(Form.get());
        Caixa->SetParent(Form.get());
        Caixa->SetBounds(0, 0, 690, 490);
        Dono = std::make_unique<TComponent>(nullptr);
        Dados = new TnClientDataSetMem(Dono.get());
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Dados);
        Dados->FieldDefs()->Add(QStringLiteral("TEXTO"), ftString, 20);
        Dados->FieldDefs()->Add(QStringLiteral("DATA"), ftDate);
        Dados->FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat);
        Dados->FieldDefs()->Add(QStringLiteral("CODIGO"), ftString, 1);
        Dados->CreateDataSet();
        Dados->AppendRecord({QStringLiteral("um"), QVariant(), 1.5, QStringLiteral("A")});
        Dados->AppendRecord({QStringLiteral("dois"), QVariant(), QVariant(), QStringLiteral("I")});
        Dados->First();
    }

    void TearDown() override {
        Janela.reset();
        Form.reset();
        Dono.reset();
    }

    TField* F(const char* Nome) { return Dados->FieldByName(QString::fromLatin1(Nome)); }

    template <class T>
    T* Quadro(const char* Campo, const std::function<void(TField*, TnFieldDefinicao*)>& Ajuste = {}) {
        auto* Fra = new T(Form.get());
        Fra->SetParent(Caixa);
        Fra->SetAlign(alTop);
        if (Ajuste) {
            Ajuste(F(Campo), Def(F(Campo)));
        }
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QString::fromLatin1(Campo));
        Fra->Alinhar(Fra->nLabelMaxWidth());
        return Fra;
    }

    void Mostrar() {
        Form->SetVisible(true);
        Janela = std::make_unique<TLiveWindow>(*Form);
    }

    std::unique_ptr<TForm> Form;
    TnScrollBox* Caixa = nullptr;
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Dados = nullptr;
    TDataSource* Fonte = nullptr;
    std::unique_ptr<TLiveWindow> Janela;
};

// ---- Edit frame ---------------------------------------------------------------------------------

TEST_F(FraCtrlDBTest, AnEditTakesItsLengthCaseAndPasswordFromTheDefinitionAndItsAlignmentFromTheField) {
    struct TCaso {
        const char* Campo;
        Integer MaxLength;
        TnTipoData TipoData;
        Integer Esperado;
    };
    for (const TCaso& C : {TCaso{"TEXTO", 0, ntdNenhum, 20}, TCaso{"TEXTO", 5, ntdNenhum, 5},
                           TCaso{"DATA", 0, ntdMesAno, 7}, TCaso{"DATA", 0, ntdNenhum, 10},
                           TCaso{"VALOR", 12, ntdNenhum, 0}}) {
        auto* Fra = Quadro<TnFraCtrlDBEdit>(C.Campo, [&C](TField*, TnFieldDefinicao* D) {
            D->SetMaxLength(C.MaxLength);
            D->SetTipoData(C.TipoData);
        });
        EXPECT_EQ(Fra->nDBEdit->MaxLength(), C.Esperado) << C.Campo << " " << C.MaxLength;
        delete Fra;
    }
    auto* Senha = Quadro<TnFraCtrlDBEdit>("TEXTO", [](TField*, TnFieldDefinicao* D) {
        D->SetCharCase(ecUpperCase);
        D->SetPasswordChar(QChar(u'*'));
    });
    EXPECT_EQ(Senha->nDBEdit->CharCase(), ecUpperCase);
    EXPECT_EQ(Senha->nDBEdit->PasswordChar(), QChar(u'*'));
    EXPECT_EQ(Senha->nDBEdit->Alignment(), taLeftJustify);
    EXPECT_EQ(Senha->nLabel->FocusControl(), Senha->nDBEdit);
    auto* Valor = Quadro<TnFraCtrlDBEdit>("VALOR");
    EXPECT_EQ(Valor->nDBEdit->Alignment(), taRightJustify) << "a number's alignment";
    EXPECT_EQ(Valor->Field(), F("VALOR"));
    EXPECT_EQ(Valor->DataSource(), Fonte);
}

TEST_F(FraCtrlDBTest, AnEditReadsDatesCompletedAndNumbersPlainAndWritesThroughTheFieldsConversion) {
    auto* Data = Quadro<TnFraCtrlDBEdit>("DATA");
    auto* Mes = Quadro<TnFraCtrlDBEdit>("DATA", [](TField*, TnFieldDefinicao* D) { D->SetTipoData(ntdMesAno); });
    auto* Valor = Quadro<TnFraCtrlDBEdit>("VALOR", [](TField* Campo, TnFieldDefinicao*) {
        dynamic_cast<TNumericField*>(Campo)->SetDisplayFormat(QStringLiteral("#,##0.00"));
    });
    Valor->SetText(QStringLiteral("1234,5"));
    EXPECT_EQ(Dados->State(), dsEdit) << "writing Text puts the dataset into edit";
    EXPECT_DOUBLE_EQ(F("VALOR")->AsFloat(), 1234.5);
    Dados->Post();
    EXPECT_EQ(S(Valor->nDBEdit->Text()), "1.234,50") << "shown in the display format";
    EXPECT_EQ(S(Valor->Text()), "1234,5") << "and read plain";

    Data->SetText(QStringLiteral("01/02/2026"));
    EXPECT_EQ(S(F("DATA")->AsString()), "01/02/2026");
    Mes->nDBEdit->SetText(QStringLiteral("7/2023"));
    EXPECT_EQ(S(Mes->Text()), "01/07/2023") << "a month and year read as its first day";
    Dados->Cancel();
    EXPECT_TRUE(F("DATA")->IsNull()) << "Cancel drops what the frames wrote";

    // A text the field refuses: the data layer's message, the field unchanged.
    EXPECT_THROW(Valor->SetText(QStringLiteral("abc")), Exception);
    Dados->Cancel();
    EXPECT_DOUBLE_EQ(F("VALOR")->AsFloat(), 1234.5);
}

TEST_F(FraCtrlDBTest, KeysTypedIntoAnEditGoThroughTheFieldsKeyFilterAndReachTheFieldOnPost) {
    // As the dictionary leaves it: every character valid (the filter turns "." into ",").
    auto* Valor = Quadro<TnFraCtrlDBEdit>("VALOR", [](TField* Campo, TnFieldDefinicao*) {
        Campo->SetValidChars(TFieldChars());
    });
    Mostrar();
    Valor->nDBEdit->SetFocus();
    Valor->nDBEdit->SelectAll();
    Janela->Type(QStringLiteral("nDBEdit"), QStringLiteral("12.75"));
    EXPECT_EQ(S(Valor->nDBEdit->Text()), "12,75") << "the decimal point becomes the comma";
    EXPECT_EQ(Dados->State(), dsEdit);
    Dados->Post();
    EXPECT_DOUBLE_EQ(F("VALOR")->AsFloat(), 12.75);
    Dados->Next();
    EXPECT_EQ(S(Valor->nDBEdit->Text()), "");
}

}  // namespace
