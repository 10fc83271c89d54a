// A module program for the command-line automation tests: its main-menu form runs AutoExec on
// its own command line, with the routine module TdmTeste registered. Everything the routine
// and its actions do is printed on standard output, one line each; at the end the program
// prints "aberto=<0|1>" (the menu still shown) and "gancho=<0|1>" (the dialog-answer hook still
// installed) and exits 0, unless the automation ended the process itself.
//
// A parameter file of TdmTeste holds, in its first section, "Perguntas=<n>" (the routine asks n
// questions and prints the answers) and "Erro=<text>" (the routine raises that text).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include <unistd.h>

#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilModulo.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmMenu_U.h"
#include "forms/nUtilForm.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"
#include "ui/nMessageDlg_U.h"

namespace {

void Imprimir(const QString& Linha) {
    std::fputs((Linha + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class TdmTeste;

class TfrmTeste : public TnFrm, public InFrmVisPower {
    TARNEX_CLASS(TfrmTeste, TnFrm)
public:
    explicit TfrmTeste(TComponent* AOwner = nullptr);
    TBasicAction* ActionExecutar() const override { return FExecutar; }
    TnActionList* ListaAcoes() const override { return FLista; }
    TdmTeste* Modulo = nullptr;

private:
    TnActionList* FLista = nullptr;
    TnAction* FExecutar = nullptr;
};

class TdmTeste : public TnDM, public InDMPower {
    TARNEX_CLASS(TdmTeste, TnDM)
public:
    explicit TdmTeste(TComponent* AOwner = nullptr, TComponent* AAction = nullptr) : TnDM(AOwner, AAction) {}
    nUtilDll::THandleDll DllHandle() const override { return 0; }
    void SetDllHandle(nUtilDll::THandleDll) override {}
    TComponent* CriarForm() override {
        if (FForm == nullptr) {
            auto* F = rtl::CreateForm<TfrmTeste>(nullptr);
            F->Modulo = this;
            FForm = F;
        }
        return FForm;
    }
    QString AbrirParam(const QString& AFileName) override {
        FArquivo = QFileInfo(AFileName).fileName();
        // The module is reused by name from file to file.
        FPerguntas = 0;
        FErro.clear();
        QFile Ini(AFileName);
        if (Ini.open(QIODevice::ReadOnly)) {
            for (const QByteArray& Linha : Ini.readAll().split('\n')) {
                const QString L = QString::fromUtf8(Linha).trimmed();
                if (L.startsWith(QLatin1String("Perguntas="))) {
                    FPerguntas = L.mid(10).toInt();
                } else if (L.startsWith(QLatin1String("Erro="))) {
                    FErro = L.mid(5);
                }
            }
        }
        Imprimir(QStringLiteral("param ") + FArquivo);
        return QString();
    }
    QString GetLogSaida() override { return QStringLiteral("log ") + FArquivo; }

    void Executar() {
        Imprimir(QStringLiteral("executar ") + FArquivo + QStringLiteral(" auto=") +
                 (nActionList_U::EmAutoExecucao ? u'1' : u'0'));
        for (int I = 0; I < FPerguntas; ++I) {
            const Integer R = nDialogs::nMessageDlg(QStringLiteral("Pergunta?"), mtConfirmation,
                                                    {QStringLiteral("Sim"), QStringLiteral("Não")}, 0);
            Imprimir(QStringLiteral("resposta ") + QString::number(R));
        }
        if (!FErro.isEmpty()) {
            throw Exception(FErro);
        }
    }
    const QString& Arquivo() const { return FArquivo; }

private:
    QString FArquivo;
    QString FErro;
    int FPerguntas = 0;
};

TfrmTeste::TfrmTeste(TComponent* AOwner) : TnFrm(AOwner) {
    FLista = new TnActionList(this);
    for (const char* Nome : {"ActionExecutar", "ActionExportar", "ActionEnviarEmail", "ActionPapira", "ActA", "ActB"}) {
        auto* A = new TnAction(this);
        A->SetName(QString::fromLatin1(Nome));
        A->SetControlaDireito(false);
        A->SetLogarDB(false);
        A->SetActionList(FLista);
        const QString N = A->Name();
        if (N == u"ActionExecutar") {
            FExecutar = A;
            A->OnExecute = [this](TObject*) { Modulo->Executar(); };
        } else {
            A->OnExecute = [this, N](TObject*) { Imprimir(N + u' ' + Modulo->Arquivo()); };
        }
    }
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TfrmTeste) {}
TARNEX_IMPLEMENT_CLASS(TdmTeste) {}

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    // The program as installed: a version file naming its module beside it.
    const QString Pasta = rtl::ProgramFolder();
    QFile Versao(Pasta + QStringLiteral("/Programa.versioninfo"));
    if (Versao.open(QIODevice::WriteOnly)) {
        Versao.write("[041604E4]\r\nProductName=TarnexAutoExec\r\nModulo=" +
                     EnumInfoOf(TnPerModulo{}).NameOf(3).toUtf8() + "\r\n");
        Versao.close();
    }
    nUtil::DefinirArquivoPrograma(Pasta + QStringLiteral("/Programa"));
    nUtil::ReiniciarProduto();
    nUtil::DefinirArquivoPrograma(Pasta + QStringLiteral("/Programa"));
    nData::Inicializar();
    nForms::Inicializar();
    nUtilForm::RegistrarClasse(TdmTeste::StaticClass());
    // A dialog nobody answers would hold the program: give up after a while.
    QTimer Vigia;
    Vigia.setSingleShot(true);
    QObject::connect(&Vigia, &QTimer::timeout, [] {
        Imprimir(QStringLiteral("travado"));
        ::_exit(9);
    });
    Vigia.start(30000);

    auto* Menu = rtl::CreateForm<TnFrmMenu>(nullptr);
    rtl::Application().SetMainForm(Menu);
    Menu->Show();
    Menu->OnActivate(Menu);
    try {
        Menu->AutoExec();
    } catch (const std::exception& E) {
        Imprimir(QStringLiteral("erro ") + QString::fromUtf8(E.what()));
    }
    rtl::Application().ProcessMessages();
    rtl::Application().ProcessMessages();
    Imprimir(QStringLiteral("aberto=") + (Menu->Visible() ? u'1' : u'0'));
    Imprimir(QStringLiteral("gancho=") + (nUtil::RespostaDialogoModal.Atribuido() ? u'1' : u'0'));
    rtl::Application().SetMainForm(nullptr);
    delete Menu;
    return 0;
}
