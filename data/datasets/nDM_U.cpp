#include "data/datasets/nDM_U.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "data/util/nUtilDB/AbrirSQL.h"
#include "platform/rtl/Exceptions.h"

namespace {
std::mutex ModulosMutex;
std::vector<TnDM*>& Modulos() {
    static std::vector<TnDM*> Lista;
    return Lista;
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnDM) {}

TnDM::TnDM(TComponent* AOwner) : TComponent(AOwner) {
    std::lock_guard Trava(ModulosMutex);
    Modulos().push_back(this);
}

TnDM::~TnDM() {
    std::lock_guard Trava(ModulosMutex);
    auto& Lista = Modulos();
    Lista.erase(std::remove(Lista.begin(), Lista.end(), this), Lista.end());
}

void TnDM::Refresh() {}

QString TnDM::PegarVerificaSelecao() {
    return QString();
}

std::vector<TnDM*> TnDM::ModulosVivos() {
    std::lock_guard Trava(ModulosMutex);
    return Modulos();
}

namespace nDM_U {

TnDM* CriarDMSufixo(const QString& NomeClasse, TComponent* Acao, const QString& Sufixo, bool& Criado) {
    Criado = false;
    if (Acao != nullptr) {
        GanchoChecarDireitoAcao(Acao);
    }
    const TClass Classe = FindClass(NomeClasse);
    if (!Classe->InheritsFrom(TnDM::StaticClass())) {
        throw Exception(QStringLiteral("A classe %1 não deriva de TnDM!").arg(NomeClasse));
    }
    const QString Nome = NomeClasse.mid(1) + Sufixo;
    for (TnDM* DM : TnDM::ModulosVivos()) {
        if (DM->Name().compare(Nome, Qt::CaseInsensitive) == 0) {
            return DM;
        }
    }
    std::unique_ptr<TnDM> DM(static_cast<TnDM*>(Classe->CreateInstance(nUtilDB::DonoModulos())));
    DM->SetName(Nome);
    DM->FAction = Acao;
    Criado = true;
    return DM.release();
}

TnDM* CriarDMSufixo(const QString& NomeClasse, TComponent* Acao, const QString& Sufixo) {
    bool Criado = false;
    return CriarDMSufixo(NomeClasse, Acao, Sufixo, Criado);
}

}  // namespace nDM_U
