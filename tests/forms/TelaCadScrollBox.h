#pragma once
// The scroll-box record form of the form tests, shown in the active window on a database of its
// own (cadastroteste::TBanco) and driven by keys: a frame focused as a click would, texts typed,
// keys pressed; a message closed gives the activation back to the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

#include "data/datasets/nClientDataSet_U.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "tests/forms/CadastroBanco.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "ui/nScrollBox_U.h"

namespace cadastroteste {

// CLIENTE's module with its index on CODIGO and a search hook that counts and may raise.
class TdmCadClienteBusca : public TdmCadCliente {
    TARNEX_CLASS(TdmCadClienteBusca, TdmCadCliente)
public:
    explicit TdmCadClienteBusca(TComponent* AOwner = nullptr) : TdmCadCliente(AOwner) {
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODIGO"));
    }
    bool BuscarRegistro(const QVariant&) override {
        ++Buscas;
        if (Falhar) {
            throw Exception(QStringLiteral("busca falhou"));
        }
        return false;
    }
    int Buscas = 0;
    bool Falhar = false;
};

class TTelaCadScrollBox : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    explicit TTelaCadScrollBox(TTipoBanco ATipo) : Banco(ATipo) {}
    void SetUp() override {
        PrepararAcao(Lista, Acao);
        Banco.Banco.DM->SetUsuarioNaoNivel2(true);
    }
    void TearDown() override {
        Form.reset();
        DM.reset();
        testutil::TScriptedFixture::TearDown();
    }
    // The form over the module (opened), not configured.
    void Abrir(TnDMClientDataSet* AModulo, const QString& ANome) {
        DM.reset(AModulo);
        DM->SetName(ANome);
        CDS = DM->nClientDataSet;
        CDS->Open();
        Form.reset(new TnFrmCadScrollBox(nullptr, &Acao));
        Form->AfterConstruction();
        Form->SetClientDataSet(CDS);
    }
    // Configured and shown in the active window.
    void Mostrar() {
        Form->Configurar();
        Form->SetBounds(0, 0, 640, 480);
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
        testforms::Flush();
    }
    void AbrirCliente() {
        Abrir(new TdmCadClienteBusca(), QStringLiteral("dmCadCliente"));
        Mostrar();
    }
    TnFraControle* Frame(const char* Campo) const {
        return dynamic_cast<TnFraControle*>(
            nGanchosFrame::AcharControleCampo(Form->nScrollBox, QString::fromLatin1(Campo), nullptr));
    }
    // The frame's input focused (as a click would), its text selected.
    void Focar(const char* Campo) {
        TnFraControle* F = Frame(Campo);
        ASSERT_NE(F, nullptr) << Campo;
        F->Control()->SetFocus();
        Reativar();
        ASSERT_EQ(QApplication::focusWidget(), F->Control()->Widget()) << Campo;
        F->SelecionarTudo();
    }
    static QWidget* Foco() { return QApplication::focusWidget(); }
    void Reativar() const {
        testforms::Flush();
        if (QApplication::activeWindow() != Form->Widget()) {
            QApplication::setActiveWindow(Form->Widget());
            testforms::Flush();
        }
    }
    // Typed over the focused input's selection.
    void Digitar(const QString& Texto) const {
        QTest::keyClicks(Foco(), Texto);
        Reativar();
    }
    void Tecla(Qt::Key Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) const {
        QTest::keyClick(Foco(), Key, Mods);
        Reativar();
    }
    bool FocoEm(const char* Campo) const { return Foco() == Frame(Campo)->Control()->Widget(); }
    QString Valor(const char* Campo) const { return CDS->FieldByName(QString::fromLatin1(Campo))->AsString(); }
    TnFieldDefinicao* Def(const char* Campo) const {
        return nClientDataSet_U::DefinicaoDe(CDS->FieldByName(QString::fromLatin1(Campo)));
    }

    TBanco Banco;
    TnActionList Lista;
    TnAction Acao{&Lista};
    std::unique_ptr<TnDMClientDataSet> DM;
    TnClientDataSet* CDS = nullptr;
    std::unique_ptr<TnFrmCadScrollBox> Form;
};

}  // namespace cadastroteste
