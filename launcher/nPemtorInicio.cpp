/*
 * Runs the launcher from its command line to its exit code. Executar starts the units, checks the
 * client dataset, then calls two local functions: Principal, which creates the modules one after
 * another and may return early, and Encerrar, which frees whatever Principal got to create. The
 * modules are owned by the application object but are also registered on the screen's list, and
 * that list is what Encerrar empties, so a module must be registered as soon as it exists. Each
 * step reports its name through Passo, and the steps in TPassos can be replaced by the caller.
 */
#include "launcher/nPemtorInicio.h"

#include <QFileInfo>
#include <exception>
#include <memory>

#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDB/Inicializacao.h"
#include "data/util/nUtilDB/Midas.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "designer/frmnrwReportDialog.h"
#include "forms/nFormsInicializacao.h"
#include "frames/nFramesInicializacao.h"
#include "launcher/nDMImagePemtor.h"
#include "launcher/nFrmLoginPrelvo_U.h"
#include "launcher/nFrmLoginTarnex_U.h"
#include "launcher/nFrmSplashPrelvo_U.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqPowerQuery.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"
#include "report/nrwClass.h"
#include "report/nrwReportDialog.h"
#include "runners/nDMDBXDataModel_U.h"
#include "runners/nDMReport_U.h"
#include "runners/nRunnersInicializacao.h"
#include "ui/nInicioPrograma.h"
#include "ui/nMessageDlg_U.h"
#include "users/nDMDireitoUsuario_U.h"
#include "users/nUsersInicializacao.h"

namespace nPemtorInicio {

namespace {

// Takes the data modules off the screen's list when they go, however they go.
class TVigiaModulos : public TComponent {
public:
    void Registrar(TComponent* Modulo) {
        rtl::Screen().AddDataModule(Modulo);
        // Makes the module announce its own destruction to this object, so that the screen's list
        // does not keep a pointer to a freed module.
        FreeNotification(Modulo);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove)
            rtl::Screen().RemoveDataModule(AComponent);
    }
};

// The program's start-ups, undone in the reverse order when the main block ends.
class TInicio {
public:
    TInicio() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        nUsers::Inicializar();
        nRunners::Inicializar();
        npqQueryEditor::InstallQueryEditorDialogs();
        TnpqPowerQuery::InstallSelectBuilder();
        nDesigner::Inicializar();
    }

private:
    // Members are built in this order before the constructor's body runs, so both exist when the
    // first Inicializar is called, and they are destroyed after it in reverse.
    nInicioPrograma::TnInicioPrograma FPrograma;
    nUtilDB::TnUnidadeUtilDB FUtilDB;
};

// True when Argumento is the switch Nome, with the text after the colon in Valor. For "CarRel",
// "/CarRel:Nao" gives "Nao" and "/CarRel" gives an empty value, while "/CarRelX" is refused
// because the name must be followed by a colon or by nothing.
bool ESwitch(const QString& Argumento, const QString& Nome, QString* Valor) {
    if (Argumento.size() < 2 || !(Argumento[0] == u'/' || Argumento[0] == u'-' || Argumento[0] == u'\\'))
        return false;
    const QString Corpo = Argumento.mid(1);
    if (!Corpo.startsWith(Nome, Qt::CaseInsensitive))
        return false;
    const QString Resto = Corpo.mid(Nome.size());
    if (!Resto.isEmpty() && Resto[0] != u':')
        return false;
    if (Valor != nullptr)
        *Valor = Resto.mid(1);
    return true;
}

void Avisar(const QString& Texto) {
    nDialogs::nMessageDlg(Texto, mtWarning, QStringList{QStringLiteral("Ok")}, 0);
}

}  // namespace

bool PodeUsar(bool LoginOk, bool Administrador, Word ValorDireito) {
    return LoginOk && (Administrador || ValorDireito == DireitoTotal);
}

QString EscolherRelatorio(const QStringList& Argumentos) {
    for (const QString& A : Argumentos) {
        if (!A.isEmpty() && QFileInfo(A).isFile())
            return A;
    }
    return QString();
}

bool CarregarRelatorios(const QStringList& Argumentos) {
    for (const QString& A : Argumentos) {
        QString Valor;
        // The first CarRel switch decides and later ones are not looked at. Only "Nao", after
        // accents and outer spaces are removed, turns loading off; an empty or different value
        // leaves it on.
        if (ESwitch(A, QStringLiteral("CarRel"), &Valor))
            return nUtil::RemoverAcentos(Valor).trimmed().compare(QStringLiteral("Nao"), Qt::CaseInsensitive) != 0;
    }
    return true;
}

int Executar(const TPassos& Passos) {
    auto Passo = [&](const QString& Nome) {
        if (Passos.Registro)
            Passos.Registro(Nome);
    };
    QStringList Argumentos;
    // Report names as absolute ones: the connection's checks make the program folder the working
    // folder before the report is chosen.
    QStringList Arquivos;
    for (int I = 1; I <= rtl::ParamCount(); ++I) {
        const QString A = rtl::ParamStr(I);
        // The raw text is kept for the switches: "-CarRel:Nao" turned into an absolute path would
        // no longer be recognised. Arquivos serves only to choose the report.
        Argumentos << A;
        Arquivos << (A.isEmpty() ? A : QFileInfo(A).absoluteFilePath());
    }

    // Declared before Vigia and Splash so that it is destroyed after them, and after Encerrar has
    // run.
    const TInicio Inicio;
    TApplication& Application = rtl::Application();
    Application.ResetTerminated();
    Application.SetTitle(Titulo);
    Passo(QStringLiteral("Inicio"));

    const bool Midas = Passos.ChecarMidas ? Passos.ChecarMidas() : nUtilDB::ChecarMidas();
    Passo(QStringLiteral("ChecarMidas"));
    // Nothing has been created yet except Inicio, whose destructor is enough here, so Encerrar is
    // not needed.
    if (!Midas)
        return 0;

    TVigiaModulos Vigia;
    std::unique_ptr<TCustomForm> Splash;
    // The steps after the login run only while the connection is open; the shutdown always.
    auto Principal = [&] {
        auto* Imagens = new TnDMImagePemtor(&Application);
        Vigia.Registrar(Imagens);
        nDMImage_U::DefinirDMImage(Imagens);
        Passo(QStringLiteral("nDMImage"));

        // Has no owner, so the unique_ptr alone decides when the splash is freed; it is declared
        // outside Principal to stay alive until Encerrar.
        Splash.reset(rtl::CreateForm<TnFrmSplashPrelvo>(nullptr));
        Splash->Show();
        Passo(QStringLiteral("Splash"));

        const std::function<void(TnDMConexao&)> Login =
            Passos.Login ? Passos.Login : [](TnDMConexao& DM) {
                nFrmLoginTarnex_U::Logar(DM, TnFrmLoginClass::Of<TnFrmLoginPrelvo>());
            };
        // The report-loading flag answers for the module while it lives.
        const bool Carregar = CarregarRelatorios(Argumentos);
        // Reads the global pointer at each call, not a captured module, and answers true while
        // there is none. Encerrar removes the function again.
        npqClass::SetReportLoadingFlag([] {
            return nDMConexao_U::nDMConexao == nullptr || nDMConexao_U::nDMConexao->CarregarRelatorios;
        });
        // The login runs inside this constructor, before Conexao has a value. The global pointer,
        // the loading flag and the registration are therefore set in the callback, where code
        // called by the login can already rely on them.
        auto* Conexao = new TnDMConexao(&Application, [&](TnDMConexao& DM) {
            nDMConexao_U::nDMConexao = &DM;
            DM.CarregarRelatorios = Carregar;
            Vigia.Registrar(&DM);
            Passo(QStringLiteral("Login"));
            Login(DM);
        });
        nDMConexao_U::nDMConexao = Conexao;
        Passo(QStringLiteral("nDMConexao"));
        // A login that did not connect leaves Principal here; Encerrar still frees the modules
        // made so far and Executar returns 0.
        if (!Conexao->nSQLConnection->Connected())
            return;

        auto* SQL = new TnDMSQLDataSet(&Application);
        Vigia.Registrar(SQL);
        nDMSQLDataSet_U::nDMSQLDataSet = SQL;
        Passo(QStringLiteral("nDMSQLDataSet"));

        // A user login the rights module asks again uses the product's form, not the bare base.
        TnDMDireitoUsuario::ClasseLoginPadrao() = TnFrmLoginClass::Of<TnFrmLoginTarnex>();
        auto* Direitos = new TnDMDireitoUsuario(&Application, true);
        Vigia.Registrar(Direitos);
        Passo(QStringLiteral("nDMDireitoUsuario"));
        // All arguments are evaluated before PodeUsar is entered, so its own LoginOk test could
        // not keep PegarDireito from being called without a user. The conditional does that; 1 is
        // just a value other than DireitoTotal.
        const bool Pode =
            PodeUsar(Direitos->LoginOk, Direitos->Administrador(), Direitos->LoginOk ? Direitos->PegarDireito(Direito) : 1);
        if (!Pode) {
            Passo(QStringLiteral("Aviso"));
            if (Passos.Avisar)
                Passos.Avisar(AvisoSemDireito);
            else
                Avisar(AvisoSemDireito);
            return;
        }

        nUtilModulo::FnPerModuloLow = 0;
        nUtilModulo::FnPerModuloHigh = 191;
        Passo(QStringLiteral("Modulos"));
        Passo(QStringLiteral("AbrirPacotes"));
        Conexao->AbrirPacotes();

        auto* Modelo = new TnDMDBXDataModel(&Application);
        Vigia.Registrar(Modelo);
        nDMDBXDataModel_U::nDMDBXDataModel = Modelo;
        Passo(QStringLiteral("nDMDBXDataModel"));
        auto* Relatorio = new TnDMReport(&Application);
        Vigia.Registrar(Relatorio);
        Passo(QStringLiteral("nDMReport"));

        // The connection module's library name and folders go into the model before CheckModel, so
        // that it runs with them in place.
        TnpqDBXDataModel* Dados = Modelo->npqDBXDataModel();
        Dados->SetRepVarDllName(Conexao->DllRepVar());
        Passo(QStringLiteral("RepVarDllName"));
        Dados->SetDirBaseFontes(Conexao->DirBaseFontes());
        Passo(QStringLiteral("SetDirBaseFontes"));
        TStringList Pastas;
        // SetText splits the text into lines, giving one folder for each line of DirBaseDll.
        Pastas.SetText(Conexao->DirBaseDll);
        Dados->SetDirBaseDLL(&Pastas);
        Passo(QStringLiteral("SetDirBaseDLL"));
        Passo(QStringLiteral("CheckModel"));
        Modelo->CheckModel();

        // The dialog refers to a report inside Relatorio, so it must go first: the unique_ptr
        // frees it when Principal ends, also by an exception, and Encerrar deletes the modules
        // only after that.
        auto Dialogo = std::make_unique<TnrwReportDialog>(&Application);
        Dialogo->SetName(QStringLiteral("nrwReportDialog1"));
        Dialogo->SetReport(Relatorio->nrwReport);
        Passo(QStringLiteral("TnrwReportDialog"));

        const QString Arquivo = EscolherRelatorio(Arquivos);
        // Kept open, out of the way of the report window.
        Splash->SetHeight(1);
        Splash->SetWidth(1);
        Passo(QStringLiteral("Splash 1x1"));
        auto Editar = [&](const QString& Nome) {
            Passo(QStringLiteral("Execute(%1)").arg(Nome));
            return Passos.Editar ? Passos.Editar(*Dialogo, Nome) : Dialogo->Execute(Nome);
        };
        // When the first run returns False, the dialog is run once more without a report name, and
        // that second result does not change the exit code.
        if (!Editar(Arquivo))
            Editar(QString());
    };

    // The shutdown: utilities, then the data modules from the first created, packages last.
    auto Encerrar = [&] {
        Passo(QStringLiteral("Run"));
        nUtil::DestruirUtilitarios();
        Passo(QStringLiteral("DestruirUtilitarios"));
        // The count is read again on every pass because deleting one module may free another,
        // which Vigia then takes off the list; a count saved beforehand could lead to a second
        // delete.
        while (rtl::Screen().DataModuleCount() > 0) {
            TComponent* Modulo = rtl::Screen().DataModules(0);
            rtl::Screen().RemoveDataModule(Modulo);
            // The class name has to be read before the delete.
            Passo(QStringLiteral("Liberar %1").arg(Modulo->ClassName()));
            delete Modulo;
        }
        // From here on the modules are gone, so the shared pointers and the loading flag are
        // cleared before the packages are unloaded.
        nDMConexao_U::nDMConexao = nullptr;
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        nDMDBXDataModel_U::nDMDBXDataModel = nullptr;
        npqClass::SetReportLoadingFlag({});
        nDMConexao_U::FecharPacotes();
        Passo(QStringLiteral("FecharPacotes"));
        // The splash goes last (the process would end with it).
        Splash.reset();
    };
    try {
        Principal();
    } catch (const std::exception&) {
        // Shown while the program's dialogs are still installed; then the shutdown.
        Application.HandleCurrentException();
        Encerrar();
        return 1;
    } catch (...) {
        // An exception not derived from std::exception gets the same shutdown but goes on to the
        // caller instead of becoming the result 1.
        Encerrar();
        throw;
    }
    Encerrar();
    return 0;
}

}  // namespace nPemtorInicio
