/*
 * Builds a throw-away module around an SQL text or script name and hands out its open dataset; it
 * also reopens existing datasets and runs commands. AbrirSQL and AbrirSQLParams differ only in the
 * parameter step they pass to Abrir, which has GerarDBModel build the module, fills the
 * parameters, opens the dataset and then leaves the module to its component owner. LiberarDataSet
 * later finds that module again through the dataset's Owner(). ExecutarSQL makes no module: it
 * uses the connection or, with values, the shared SQL module, whose command text it replaces.
 */
#include "data/util/nUtilDB/AbrirSQL.h"

#include <QDir>
#include <QFile>
#include <memory>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilConfig.h"
#include "core/nUtil/Modos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nDialogosDados.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSetFDSQLite_U.h"
#include "data/datasets/nDMClientDataSetMem_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nFDTable_U.h"
#include "data/util/nUtilDB/Consultas.h"
#include "data/util/nUtilDB/Parametros.h"
#include "data/util/nUtilDB/ScriptsSQL.h"
#include "data/util/nUtilDB/TabelaDoSelect.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"

namespace nUtilDB {

void MostrarErroSQL(const std::exception& E) {
    if (nDMConexao_U::nDMConexao != nullptr) {
        nDMConexao_U::nDMConexao->TratarExcecao(nullptr, E);
    } else {
        nDialogosDados::MostrarExcecao(E);
    }
}

namespace {

// A name "X" + tick count that no component of Dono has yet.
QString NomeRastreado(const TComponent* Dono) {
    // Two modules made within one tick would get the same name, so the loop tries for example
    // X5000, then X5000_2, then X5000_3 until the owner has no such component.
    const QString Base = QStringLiteral("X") + QString::number(rtl::GetTickCount());
    QString Nome = Base;
    for (int N = 2; Dono != nullptr && Dono->FindComponent(Nome) != nullptr; ++N) {
        Nome = Base + QStringLiteral("_") + QString::number(N);
    }
    return Nome;
}

// The call stack and the SQL of a new module, for support staff; a failure to write is ignored.
void GravarPilha(const QString& Nome, const QString& SQL) {
    const QString Pasta = nUtil::PegarDirTemp() + QStringLiteral("StackDBModel");
    QDir().mkpath(Pasta);
    QFile Arquivo(QDir(Pasta).filePath(Nome + QStringLiteral(".txt")));
    const QFileDevice::Permissions Privado = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!Arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate, Privado)) {
        return;
    }
    // The permissions given to open() count only when the file is created; this call also narrows
    // a file that was already there.
    Arquivo.setPermissions(Privado);
    Arquivo.write(rtl::codepage::Encode(nUtil::PegarPilhaChamadas() + QStringLiteral("\r\n") + SQL));
}

// The client dataset's parameters, one per name of the markers of its command text (case
// ignored; values of names that stay are kept). One per name: the provider hands each of them to
// the query's parameter of that name, so a repeated one without value would clear it.
void CriarParametros(TnClientDataSet* CDS) {
    // The new list is built beside the old one because AssignValues still has to read the old
    // values; only then does Assign replace them.
    TParams Novos;
    for (const QString& Nome : rtl::ParseSQLMarkers(CDS->CommandText(), true).Names) {
        if (Novos.FindParam(Nome) == nullptr) {
            Novos.CreateParam(ftUnknown, Nome, ptInput);
        }
    }
    Novos.AssignValues(CDS->Params());
    CDS->Params()->Assign(&Novos);
}

// Every field and field definition writable.
void LiberarEscrita(TDataSet* DataSet) {
    for (Integer I = 0; I < DataSet->FieldCount(); ++I) {
        DataSet->Fields()->Fields(I)->SetReadOnly(false);
    }
    for (Integer I = 0; I < DataSet->FieldDefs()->Count(); ++I) {
        TFieldDef* Def = DataSet->FieldDefs()->Items(I);
        // Only faReadonly is taken out of the set; the other attributes of the definition stay as
        // they were.
        Def->SetAttributes(Def->Attributes() - TFieldAttributes{faReadonly});
    }
}

// AbrirSQLParams and AbrirSQL: the module, its dataset filled by Preencher, opened; errors shown
// and turned into the silent abort.
template <class F>
TDataSet* Abrir(const QString& SQL, bool UsarCDS, bool SetarSDS, Integer PacketRecords,
                const QString& TabelaTemporaria, TnSQLConnection* Conexao, bool Unidirecional, F&& Preencher) {
    // Owns the module until the dataset is open, so every failure below frees it.
    std::unique_ptr<TnDMClientDataSet> DM;
    try {
        DM.reset(GerarDBModel(SQL, UsarCDS, SetarSDS, false, TabelaTemporaria, Conexao));
    } catch (const std::exception& E) {
        // GerarDBModel has already put the command text into its message, so nothing is appended
        // here, unlike in the handlers further down.
        MostrarErroSQL(E);
        rtl::Abort();
    }
    try {
        TDataSet* Resultado = nullptr;
        if (UsarCDS) {
            DM->nClientDataSet->SetPacketRecords(PacketRecords);
            Resultado = DM->nClientDataSet;
        } else {
            Resultado = DM->nSQLDataSet;
        }
        // The parameters exist once GerarDBModel has set the command text, and they need their
        // values before Open runs the query.
        Preencher(*DM);
        DM->nSQLDataSet->FetchOptions()->SetUnidirectional(Unidirecional);
        Resultado->Open();
        // Comes after Open because fields and definitions made from the result do not exist before
        // it.
        LiberarEscrita(Resultado);
        // From here on the module belongs to its component owner alone; LiberarDataSet frees it
        // earlier on request.
        DM.release();
        return Resultado;
    } catch (Exception& E) {
        // The message is extended in place, so the error handler still receives the exception with
        // its own class. Other std::exception types have no settable message and are wrapped in a
        // new Exception below.
        E.SetMessage(E.Message() + QStringLiteral("\r\n") + SQL);
        MostrarErroSQL(E);
    } catch (const std::exception& E) {
        MostrarErroSQL(Exception(rtl::ExceptionMessage(E) + QStringLiteral("\r\n") + SQL));
    }
    DM.reset();
    // Abort raises, which is why no return value follows.
    rtl::Abort();
}

// A closed dataset is opened whatever the flags say, since opening already uses the current
// parameters. An open one is refreshed only for new values or on demand, so an unchanged call
// costs no query.
void Reabrir(TDataSet* DataSet, bool Alterou, bool Forcar) {
    if (!DataSet->Active()) {
        DataSet->Open();
    } else if (Alterou || Forcar) {
        DataSet->Refresh();
    }
    // A query in the middle of its rows keeps its position, and a forward-only one cannot go back,
    // so First is called for a query only when it stands at its end and can scroll.
    const bool Consulta = dynamic_cast<TFDDataSet*>(DataSet) != nullptr;
    if (EhCDS(DataSet) || (Consulta && DataSet->Eof() && !DataSet->IsUniDirectional())) {
        DataSet->First();
    }
}

QString MensagemGerarDBModel(const QString& Nome, const QString& Mensagem, const QString& Comando) {
    return QStringLiteral("GerarDBModel (") + Nome + QStringLiteral(")\r\n") + Mensagem + QStringLiteral("\r\n\r\n") + Comando;
}

}  // namespace

TComponent* DonoModulos() {
    // The form is asked for on each call, so modules made before and after it exists can have
    // different owners.
    if (TComponent* Form = nUtil::GanchoFormPrincipal()) {
        return Form;
    }
    // Made after the module list, so that modules left at exit are freed while the list lives.
    static const bool ListaPronta = (TnDM::ModulosVivos(), true);
    static TComponent Dono;
    (void)ListaPronta;
    return &Dono;
}

TnDMClientDataSet* GerarDBModel(const QString& SQL, bool UsarCDS, bool SetarSDS, bool Executar,
                                const QString& TabelaTemporaria, TnSQLConnection* Conexao) {
    TComponent* Dono = DonoModulos();
    auto DM = std::make_unique<TnDMClientDataSet>(Dono);
    if (nUtilConfig::nConfig().AtivarStackDBModel()) {
        DM->SetName(NomeRastreado(Dono));
        GravarPilha(DM->Name(), SQL);
    }
    DM->nClientDataSet->SetTipoForm(ntfConGrid);
    // Without text the result is a bare module with at most its connection set; no script is
    // looked up and no parameters are made.
    if (SQL.isEmpty()) {
        if (Conexao != nullptr) {
            DM->nSQLDataSet->SetSQLConnection(Conexao);
        }
        return DM.release();
    }
    // Declared outside the try so that the handlers can report it. It stays empty while
    // CarregarSQL or the temporary table step fails, and the message then shows the SQL argument
    // instead.
    QString Comando;
    try {
        QString Texto = CarregarSQL(SQL);
        // Only a script name becomes the caption, which the error message below also uses to say
        // which script failed.
        if (!EhTextoSQL(SQL)) {
            DM->nClientDataSet->Caption = SQL;
        }
        if (Conexao != nullptr) {
            DM->nSQLDataSet->SetSQLConnection(Conexao);
        }
        if (!TabelaTemporaria.isEmpty() && !Texto.isEmpty()) {
            Texto = MontarCreateTableDoSelect(Texto, TabelaTemporaria, true);
        }
        // SetarSDS has two meanings. In this branch it copies the text to the SQL dataset as well;
        // in the other it chooses between prepared and direct execution. Executar wins over
        // UsarCDS: with both true the text goes to the SQL dataset and is run there.
        if (UsarCDS && !Executar) {
            Comando = Texto;
            DM->nClientDataSet->SetCommandText(Texto);
            CriarParametros(DM->nClientDataSet);
            if (SetarSDS) {
                DM->nSQLDataSet->SetCommandText(Texto);
            }
        } else {
            Comando = Texto;
            DM->nSQLDataSet->SetCommandText(Texto);
            if (Executar) {
                DM->nSQLDataSet->ExecSQL(!SetarSDS);
            }
        }
    } catch (Exception& E) {
        // The message reads the caption from the module, so it has to be built before DM.reset().
        E.SetMessage(MensagemGerarDBModel(DM->nClientDataSet->Caption, E.Message(), Comando.isEmpty() ? SQL : Comando));
        DM.reset();
        throw;
    } catch (const std::exception& E) {
        const QString Mensagem =
            MensagemGerarDBModel(DM->nClientDataSet->Caption, rtl::ExceptionMessage(E), Comando.isEmpty() ? SQL : Comando);
        DM.reset();
        // The original exception cannot take a new message, so an Exception with the full text
        // replaces it.
        throw Exception(Mensagem);
    }
    return DM.release();
}

TDataSet* AbrirSQLParams(const QString& SQL, const TParams* Params, bool UsarCDS, bool SetarSDS, Integer PacketRecords,
                         const QString& TabelaTemporaria, TnSQLConnection* Conexao, bool Unidirecional) {
    // The step passed in must fill the same dataset that Abrir will open, so it tests UsarCDS just
    // as Abrir does. It runs after the module is built and before Open.
    return Abrir(SQL, UsarCDS, SetarSDS, PacketRecords, TabelaTemporaria, Conexao, Unidirecional,
                 [&](TnDMClientDataSet& DM) {
                     if (UsarCDS) {
                         CopiarParams(DM.nClientDataSet->Params(), Params, QString());
                     } else {
                         CopiarParamsFD(DM.nSQLDataSet->Params(), Params, QString());
                     }
                 });
}

TDataSet* AbrirSQL(const QString& SQL, const QVariant& Valores, bool UsarCDS, bool SetarSDS, Integer PacketRecords,
                   const QString& TabelaTemporaria, TnSQLConnection* Conexao, bool Unidirecional) {
    return Abrir(SQL, UsarCDS, SetarSDS, PacketRecords, TabelaTemporaria, Conexao, Unidirecional,
                 [&](TnDMClientDataSet& DM) {
                     if (UsarCDS) {
                         SetarParamSQL(DM.nClientDataSet->Params(), Valores);
                     } else {
                         SetarParamSQLFD(DM.nSQLDataSet->Params(), Valores);
                     }
                 });
}

namespace detail {
void LiberarDataSet(TDataSet* DataSet) {
    if (DataSet == nullptr) {
        return;
    }
    TComponent* Dono = DataSet->Owner();
    bool DoModulo = false;
    // The type of the owner is not enough: the dataset must also be one of the module's own
    // members. Another dataset that merely has such a module as owner is deleted alone and the
    // module lives on.
    if (auto* DM = dynamic_cast<TnDMClientDataSet*>(Dono)) {
        DoModulo = DataSet == DM->nClientDataSet || DataSet == DM->nSQLDataSet;
    } else if (auto* Local = dynamic_cast<TnDMClientDataSetFDSQLite*>(Dono)) {
        DoModulo = DataSet == Local->nFDTable || DataSet == Local->nSQLDataSet;
    } else if (auto* Mem = dynamic_cast<TnDMClientDataSetMem*>(Dono)) {
        DoModulo = DataSet == Mem->nClientDataSetMem;
    }
    if (DoModulo) {
        nUtil::LiberarComDono(DataSet);
    } else {
        delete DataSet;
    }
}
}  // namespace detail

bool AbrirOuAtualizar(TDataSet* DataSet, const QVariant& Valores, bool Forcar) {
    // The values go in before Reabrir, so that its Open or Refresh already runs with them.
    const bool Alterou = SetarParamSQL(DataSet, Valores);
    Reabrir(DataSet, Alterou, Forcar);
    return Alterou;
}

bool AbrirOuAtualizarParams(TDataSet* DataSet, const TParams* Params, bool Forcar) {
    const bool Alterou = CopiarParams(DataSet, Params, QString());
    Reabrir(DataSet, Alterou, Forcar);
    return Alterou;
}

void AbrirDataSet(TDataSet* DataSet) {
    if (DataSet == nullptr) {
        throw Exception(QStringLiteral("nUtilDB.AbrirDataSet: DataSet é nil"));
    }
    auto* DM = dynamic_cast<TnDMClientDataSet*>(DataSet->Owner());
    // Only the module's client dataset takes this way; its nSQLDataSet falls through to the plain
    // Open below.
    if (DM != nullptr && DataSet == DM->nClientDataSet) {
        DM->nClientDataSetOpen();
        return;
    }
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao == nullptr) {
        DataSet->Open();
        return;
    }
    Conexao->ControleConexao(false);
    try {
        DataSet->Open();
    } catch (...) {
        // The control returns to the setting in SemControleConexao, not to the state found on
        // entry: with SemControleConexao true it stays off, with false it is switched on. The
        // catch repeats this so that a failed Open does not leave it suspended.
        Conexao->ControleConexao(!Conexao->SemControleConexao);
        throw;
    }
    Conexao->ControleConexao(!Conexao->SemControleConexao);
}

Integer ExecutarSQL(const QString& SQL, const QVariant& Valores) {
    // Null and unassigned values both mean a command without parameters, which needs only the
    // connection module.
    if (rtl::VarIsNull(Valores) || rtl::VarIsClear(Valores)) {
        if (nDMConexao_U::nDMConexao == nullptr) {
            throw Exception(QStringLiteral("ExecutarSQL: não há módulo de conexão (nDMConexao) para executar o comando."));
        }
        return nDMConexao_U::nDMConexao->nSQLConnection->ExecuteDirect(SQL);
    }
    TnDMSQLDataSet* Modulo = nDMSQLDataSet_U::nDMSQLDataSet;
    if (Modulo == nullptr) {
        throw Exception(QStringLiteral("ExecutarSQL: não há módulo SQL (nDMSQLDataSet) para executar o comando."));
    }
    // The old command is dropped before CarregarSQL runs, so if that raises, the shared module is
    // left with no text, not with the command of an earlier caller.
    Modulo->nSQLDataSet->SetCommandText(QString());
    Modulo->nSQLDataSet->SetCommandText(CarregarSQL(SQL));
    SetarParamSQLFD(Modulo->nSQLDataSet->Params(), Valores);
    return Modulo->nSQLDataSet->ExecSQL(false);
}

Integer ExecutarSQL(const QString& SQL) {
    return ExecutarSQL(SQL, rtl::Null());
}

}  // namespace nUtilDB
