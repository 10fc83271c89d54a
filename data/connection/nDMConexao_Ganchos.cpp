// Core's hooks that answer for the program's connection module (nDMConexao_U::nDMConexao): the
// support report's connection lines and the proxy's private query.
#include <QStringList>
#include <memory>

#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilProxy_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"

namespace {

// Without a module the answer is false and ADados is left untouched.
bool DadosConexaoSuporte(nUtilArquivo::TDadosConexaoSuporte& ADados) {
    TnDMConexao* DM = nDMConexao_U::nDMConexao;
    if (DM == nullptr) {
        return false;
    }
    ADados.Usuario = DM->Usuario();
    ADados.Basico = DM->UsuarioNaoNivel2();
    ADados.Conexao = DM->nSQLConnection->ConnectionName();
    ADados.Database = DM->nSQLConnection->Params()->Values(QStringLiteral("Database"));
    return true;
}

QString VersaoBancoSuporte() {
    return nDMConexao_U::nDMConexao != nullptr ? nDMConexao_U::nDMConexao->Versao() : QString();
}

QStringList EstacoesConectadasSuporte() {
    if (nDMConexao_U::nDMConexao == nullptr) {
        return {};
    }
    // PegarEstacoesConectadas hands its list over to the caller, so it is freed here once the
    // lines are copied.
    const std::unique_ptr<TStringList> Lista(nDMConexao_U::nDMConexao->PegarEstacoesConectadas());
    QStringList Linhas;
    for (Integer I = 0; I < Lista->Count(); ++I) {
        Linhas << Lista->Strings(I);
    }
    return Linhas;
}

// A second connection of the module (NovaConexao) opened with its read-only transaction started;
// freeing it rolls back what was not confirmed, closes and frees the connection.
class TConsultaPrivada final : public nUtilProxy_U::InConsultaPrivada {
public:
    // The connection must be open before the transaction can start. If either call raises, the
    // destructor does not run, but the FConexao member still frees the connection. The user code
    // is copied now, so CodigoUsuarioLogado does not go back to the module.
    explicit TConsultaPrivada(TnDMConexao& ADM) : FConexao(ADM.NovaConexao()), FCodigoUsuario(ADM.CodigoUsuario()) {
        FConexao->Open();
        FConexao->StartTransactionRO();
    }
    ~TConsultaPrivada() override {
        // An exception leaving a destructor would end the program, so it is swallowed; FConexao
        // frees the connection even when the rollback raises and Close is skipped. The rollback
        // depends on InTransaction because Confirmar or Desfazer may already have ended the
        // transaction.
        try {
            if (FConexao->InTransaction()) {
                FConexao->RollbackRO();
            }
            FConexao->Close();
        } catch (...) {
        }
    }

    // Copies the whole result into memory, so the lines returned outlive the dataset, which is
    // closed before the return. The connection stays open for further queries.
    nUtilProxy_U::TnLinhasConsulta Abrir(const QString& SQL, const nUtilProxy_U::TnParametrosConsulta& Parametros) override {
        // A plain dataset: the cause reaches the proxy's own message, with no dialog on the way.
        TnSQLDataSet DS;
        DS.SetSQLConnection(FConexao.get());
        DS.SetCommandText(SQL);
        // The names refer to parameters of the SQL text, so the values are set after
        // SetCommandText and before Open.
        for (const auto& [Nome, Valor] : Parametros) {
            DS.ParamByName(Nome)->SetValue(Valor);
        }
        DS.Open();
        nUtilProxy_U::TnLinhasConsulta Linhas;
        for (; !DS.Eof(); DS.Next()) {
            nUtilProxy_U::TnLinhaConsulta Linha;
            for (TField* F : *DS.Fields()) {
                // Upper-cased keys free the reader from the case in which the server reports
                // column names.
                Linha.insert(F->FieldName().toUpper(), F->Value());
            }
            Linhas << Linha;
        }
        DS.Close();
        DS.SetSQLConnection(nullptr);
        return Linhas;
    }
    QVariant CodigoUsuarioLogado() const override { return FCodigoUsuario; }
    void Confirmar() override { FConexao->CommitRO(); }
    // May be called after the transaction has ended; it then does nothing.
    void Desfazer() override {
        if (FConexao->InTransaction()) {
            FConexao->RollbackRO();
        }
    }

private:
    std::unique_ptr<TnSQLConnection> FConexao;
    Integer FCodigoUsuario;
};

std::unique_ptr<nUtilProxy_U::InConsultaPrivada> AbrirConsultaPrivada() {
    // A null result stands for "no module"; a failure to open the connection leaves as an
    // exception instead.
    if (nDMConexao_U::nDMConexao == nullptr) {
        return nullptr;
    }
    return std::make_unique<TConsultaPrivada>(*nDMConexao_U::nDMConexao);
}

}  // namespace

namespace nDMConexao_U {

// The functions installed look up nDMConexao at each call, so the hooks can be set before the
// module exists and follow it when it is replaced or gone.
void InstalarGanchosCore() {
    nUtilArquivo::GanchoDadosConexaoSuporte.Definir(&DadosConexaoSuporte);
    nUtilArquivo::GanchoVersaoBancoSuporte.Definir(&VersaoBancoSuporte);
    nUtilArquivo::GanchoEstacoesConectadasSuporte.Definir(&EstacoesConectadasSuporte);
    nUtilProxy_U::AbrirConsultaPrivadaProc.Definir(&AbrirConsultaPrivada);
}

}  // namespace nDMConexao_U
