// TnDMConexao::ReconfigurarDM: every live data module refreshed after a new fixed selection.
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nDialogosDados.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Tells whether a component went while it watched it.
class TVigia : public TComponent {
public:
    // FreeNotification makes the target call Notification here when it is destroyed, which is how
    // FAlvo becomes null.
    explicit TVigia(TComponent* Alvo) : FAlvo(Alvo) { Alvo->FreeNotification(this); }
    ~TVigia() override {
        // The registration is withdrawn only from a target that still exists; after its removal
        // FAlvo is null and there is nothing left to call.
        if (FAlvo != nullptr) {
            FAlvo->RemoveFreeNotification(this);
        }
    }
    bool Foi() const { return FAlvo == nullptr; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // A component receives removal notices about other components too, so the address has to
        // match before the target counts as gone.
        if (Operation == opRemove && AComponent == FAlvo) {
            FAlvo = nullptr;
        }
    }

private:
    TComponent* FAlvo;
};

// Compares addresses and does not read through DM, so it can be asked about a module that has
// already been destroyed.
bool Vivo(const TnDM* DM) {
    const std::vector<TnDM*> Vivos = TnDM::ModulosVivos();
    return std::find(Vivos.begin(), Vivos.end(), DM) != Vivos.end();
}

// Frees DM's form when it has one, then DM unless the form took it along.
void LiberarComForm(TnDM* DM) {
    // Deleting the form may destroy DM as well, and DM itself can't be asked afterwards. The
    // watcher answers instead, which prevents a second delete.
    TVigia Vigia(DM);
    if (DM->FForm != nullptr) {
        delete DM->FForm;
    }
    if (!Vigia.Foi()) {
        delete DM;
    }
}

// Whether DM's class is, or derives from, the class named Nome.
bool DaClasse(const TObject* DM, const char* Nome) {
    // Climbs from the object's own class to the root and compares names, so this code needs no
    // declaration of the class it looks for.
    for (TClass C = DM->ClassType(); C != nullptr; C = C->ClassParent()) {
        if (C->ClassName() == QLatin1StringView(Nome)) {
            return true;
        }
    }
    return false;
}

// A table module: refreshed when asked to or when it depends on a changed field.
void ReconfigurarTabela(TnDMClientDataSet* DM, const QStringList& Campos, QStringList& Erros) {
    TnClientDataSet* CDS = DM->nClientDataSet;
    // A module without its dataset has nothing to refresh and is freed. The caller must not touch
    // DM after this function returns.
    if (CDS == nullptr) {
        delete DM;
        return;
    }
    if (!CDS->Active()) {
        return;
    }
    try {
        // Visual configuration is held back while the refresh runs. If it was on before, it is
        // switched on again afterwards and table and fields are configured once.
        const bool Visual = DM->PodeConfigurarVisual();
        DM->SetPodeConfigurarVisual(false);
        bool Atualizar = DM->PodeRefresh();
        // A manual selection of "~" rules out the dependency test, leaving PodeRefresh as the one
        // reason to refresh. An empty one falls back to the field list of the class operations.
        if (!Atualizar && DM->VerificaSelecaoManual() != u"~") {
            const QString Nomes = DM->VerificaSelecaoManual().isEmpty()
                                      ? DM->OperacoesClasse().PegarVerificaSelecao()
                                      : DM->VerificaSelecaoManual();
            Atualizar = TnDMConexao::AlgumCampoAlterado(Campos, Nomes);
        }
        if (!Atualizar) {
            DM->SetPodeConfigurarVisual(Visual);
            return;
        }
        // A pending edit or insert is discarded, so the refresh starts from a dataset that is not
        // being edited.
        if (CDS->State() == dsEdit || CDS->State() == dsInsert) {
            CDS->Cancel();
        }
        // The earlier flag value is put back on both ways out, after a normal refresh and before
        // an exception travels on.
        const bool Antes = DM->EhRefreshCloseOpen();
        DM->SetEhRefreshCloseOpen(true);
        try {
            DM->Refresh();
        } catch (...) {
            DM->SetEhRefreshCloseOpen(Antes);
            throw;
        }
        DM->SetEhRefreshCloseOpen(Antes);
        if (Visual) {
            DM->SetPodeConfigurarVisual(true);
            DM->ChecarConfigurarTabela(CDS);
            DM->ChecarConfigurarCampo(CDS);
        }
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        // EAbort, caught above, ends the refresh without a report and keeps the module. For other
        // failures the text is built first, because it reads the class name and FFrmClient of a
        // module that LiberarComForm then frees.
        Erros << TnDMConexao::RegistrarErroReconfigurar(DM, rtl::ExceptionMessage(E));
        LiberarComForm(DM);
    }
}

// Any other module: its time control and fixed activity reset, then refreshed.
void ReconfigurarModulo(TnDM* DM, QStringList& Erros) {
    // As with table modules, an SQL module that lost its dataset is freed instead of refreshed.
    if (auto* SQL = dynamic_cast<TnDMSQLDataSet*>(DM); SQL != nullptr && SQL->nSQLDataSet == nullptr) {
        delete DM;
        return;
    }
    try {
        DM->SetControleTempoInvertido(false);
        DM->FAtividadeFixa = 0;
        DM->Refresh();
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        Erros << TnDMConexao::RegistrarErroReconfigurar(DM, rtl::ExceptionMessage(E));
        // For this class family the form, when there is one, is deleted directly and not closed
        // through the hook used below.
        if (DaClasse(DM, "TnDMPower")) {
            if (DM->FForm != nullptr) {
                delete DM->FForm;
            } else {
                delete DM;
            }
            return;
        }
        TVigia Vigia(DM);
        // The form's name is derived from the class name without its first letter: TnDMCliente
        // gives "frmnDMCliente". Closing that form may free the module, hence the watcher around
        // the call.
        nDMConexao_U::GanchoFecharForm(QStringLiteral("frm") + QString::fromLatin1(DM->ClassName()).mid(1));
        if (!Vigia.Foi()) {
            delete DM;
        }
    }
}

}  // namespace

// Names are separated by semicolons, trimmed and compared without regard to case. With "CODIGO"
// changed, "NOME; codigo" gives true; an empty list of names gives false, since blank parts are
// ignored.
bool TnDMConexao::AlgumCampoAlterado(const QStringList& Campos, const QString& Nomes) {
    const QStringList Lista = Nomes.split(u';');
    return std::any_of(Lista.begin(), Lista.end(), [&Campos](const QString& Nome) {
        return !Nome.trimmed().isEmpty() && Campos.contains(Nome.trimmed(), Qt::CaseInsensitive);
    });
}

// Builds one entry of the final warning and does not display it. It reads the module's class and
// creator, so the module must still be alive.
QString TnDMConexao::RegistrarErroReconfigurar(TComponent* AModulo, const QString& Mensagem) {
    QString Linha = QString::fromLatin1(AModulo->ClassName());
    if (const auto* DM = dynamic_cast<const TnDM*>(AModulo)) {
        Linha += DM->FFrmClient.isEmpty() ? QStringLiteral(" (Criador Desconhecido)")
                                          : QStringLiteral(" (Criado por ") + DM->FFrmClient + u')';
        Linha += QStringLiteral("\r\n");
    } else {
        Linha += u' ';
    }
    return Linha + QStringLiteral("-> Mensagem: ") + Mensagem + QStringLiteral("\r\n");
}

// Does nothing when no field changed. Otherwise the time manager is reset first, then the live
// modules are refreshed one by one, with their failures collected for a single dialog at the end.
void TnDMConexao::ReconfigurarDM(const QString& Campos, bool MudouEmpresa) {
    if (Campos.isEmpty()) {
        return;
    }
    if (GerenteTempo != nullptr) {
        GerenteTempo->SetTodos(true);
        GerenteTempo->SetAtividadeFixa(0);
        GerenteTempo->Reiniciar(MudouEmpresa);
    }
    const QStringList Alterados = Campos.split(u';', Qt::SkipEmptyParts);
    QStringList Erros;
    nUtil::LogarTempo(this, QStringLiteral("ReconfigurarDM"));

    // The progress display and the flag go before the warning.
    {
        // A snapshot of the live modules: refreshing may delete some of them, which would disturb
        // a loop over the live list. The price is that entries can go stale, so each is checked
        // with Vivo before use.
        const std::vector<TnDM*> Modulos = TnDM::ModulosVivos();
        std::unique_ptr<nUtil::InProgressoSimples> Progresso = nUtil::CriarProgresso(this);
        if (Progresso) {
            Progresso->ConfigurarTotal(0, static_cast<Integer>(Modulos.size()) - 1);
            Progresso->Mostrar(QStringLiteral("Atualizando Tabelas..."));
        }
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::processEvents();
        }
        // The flag is tied to the scope, so it is cleared even when an exception leaves the loop.
        struct TSinal {
            TSinal() { TnDMClientDataSet::Reconfigurando = true; }
            ~TSinal() { TnDMClientDataSet::Reconfigurando = false; }
        } Sinal;
        for (auto It = Modulos.rbegin(); It != Modulos.rend(); ++It) {
            TnDM* DM = *It;
            // A module an earlier one took along when it went.
            if (!Vivo(DM)) {
                continue;
            }
            try {
                DM->JaAvisouEntrada = false;
                if (Progresso) {
                    Progresso->SetTextoTotal(QStringLiteral("Atualizando Tabelas..."));
                    Progresso->IncTotal();
                }
                if (auto* Tabela = dynamic_cast<TnDMClientDataSet*>(DM)) {
                    ReconfigurarTabela(Tabela, Alterados, Erros);
                } else {
                    ReconfigurarModulo(DM, Erros);
                }
            } catch (const std::exception& E) {
                // A failure that escapes the two helpers is recorded here, and the loop goes on
                // with the next module.
                Erros << RegistrarErroReconfigurar(DM, rtl::ExceptionMessage(E));
            }
        }
    }
    if (!Erros.isEmpty()) {
        nDialogosDados::MostrarOk(
            QStringLiteral("Foram encontrados problemas nos seguintes item:\r\n") + Erros.join(QString()),
            mtWarning);
    }
}
