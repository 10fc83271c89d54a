/*
 * Keeps one table of class operations per class and finds the table that answers for a given
 * class. Registrar fills the map, Procurar climbs from the class to its ancestors until one has a
 * table, and De falls back to the neutral one. Lookups share the lock; changes take it alone.
 */
#include "core/nOperacoesClasse.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {
struct TRegistro {
    std::shared_mutex Trava;
    std::unordered_map<TClass, TnOperacoesClasse> Tabelas;
};
// Built on first use, because registrations run in static initialisers of other .cpp files, whose
// order is not fixed.
TRegistro& Registro() {
    static TRegistro R;
    return R;
}
}  // namespace

namespace nOperacoesClasse {

namespace Padrao {
void GerarPrincAction(TnActionList*, const TNotifyEvent&, TnPerModulos&) {}
QString PegarVerificaSelecao() {
    return QString();
}
QString PegarMasterVerificaSelecao() {
    return QString();
}
TnPerModulo PegarModulos(TnPerModulos& AModulos) {
    AModulos = TnPerModulos();
    return TnPerModulo(0);
}
Word PegarDireitoAdicional() {
    return 1;
}
TnTipoObjeto PegarTipoObjeto() {
    return ntoDesconhecido;
}
SmallInt PegarAtividade() {
    return 0;
}
QString NomeArquivoImportador(TClass AClasse) {
    // TdmVendas gives "as"; a name of seven characters or fewer gives an empty text.
    return AClasse != nullptr ? AClasse->ClassName().mid(7) : QString();
}
QString ListaAvisos() {
    return QStringLiteral("Abrir=1");
}
}  // namespace Padrao

void Registrar(TClass AClasse, const TnOperacoesClasse& ATabela) {
    TRegistro& R = Registro();
    const std::unique_lock Guarda(R.Trava);
    R.Tabelas[AClasse] = ATabela;
}

void Desregistrar(TClass AClasse) {
    TRegistro& R = Registro();
    const std::unique_lock Guarda(R.Trava);
    R.Tabelas.erase(AClasse);
}

const TnOperacoesClasse* Procurar(TClass AClasse) {
    TRegistro& R = Registro();
    const std::shared_lock Guarda(R.Trava);
    for (TClass C = AClasse; C != nullptr; C = C->ClassParent()) {
        const auto It = R.Tabelas.find(C);
        if (It != R.Tabelas.end()) {
            // The pointer outlives the lock: unordered_map keeps element addresses when it grows,
            // but Desregistrar of that class ends its life.
            return &It->second;
        }
    }
    return nullptr;
}

const TnOperacoesClasse& De(TClass AClasse) {
    static const TnOperacoesClasse Neutra = TabelaDe<TObject>();
    const TnOperacoesClasse* T = Procurar(AClasse);
    return T != nullptr ? *T : Neutra;
}

bool TemPropria(TClass AClasse) {
    TRegistro& R = Registro();
    const std::shared_lock Guarda(R.Trava);
    return R.Tabelas.count(AClasse) != 0;
}

}  // namespace nOperacoesClasse
