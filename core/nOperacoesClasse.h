#pragma once
// Class operations: what the menu builders, the form framework and the notices ask of a form or
// data-module class before any instance exists. A class declares them as static members and
// registers one table of them; a class without a table answers with its nearest ancestor's, and
// a table takes the nearest static member of each operation (C++ name lookup), or the framework's
// neutral answer when no class up the line declares one.
//
//   class TdmVendas : public TnDM {
//       TARNEX_CLASS(TdmVendas, TnDM)
//   public:
//       static QString PegarVerificaSelecao() { return QStringLiteral("CodigoEmpresa"); }
//   };
//   TARNEX_CLASS_OPERATIONS(TdmVendas)      // in the .cpp, beside TARNEX_IMPLEMENT_CLASS
//
//   const TnOperacoesClasse& Ops = nOperacoesClasse::De(FindClass("TdmVendas"));
//   Ops.PegarVerificaSelecao();             // "CodigoEmpresa"
//   Ops.NomeArquivoImportador(Classe);      // the operations that need the class take it
//
// Tables register while the program starts (static initialisation); lookups are thread-safe.
#include <QString>

#include "core/nTipos.h"
#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TnActionList;

struct TnOperacoesClasse {
    // Adds to the list the main-menu action that opens the class when AModulos holds one of its
    // modules.
    void (*GerarPrincAction)(TnActionList* AActionList, const TNotifyEvent& AOnExecute,
                             TnPerModulos& AModulos);
    // The ";"-separated selection items that must be set before the class opens (and the same
    // for the master of a master/detail pair).
    QString (*PegarVerificaSelecao)();
    QString (*PegarMasterVerificaSelecao)();
    // AModulos := the class's modules; the first module.
    TnPerModulo (*PegarModulos)(TnPerModulos& AModulos);
    Word (*PegarDireitoAdicional)();
    TnTipoObjeto (*PegarTipoObjeto)();
    // The activity of the usage-time control.
    SmallInt (*PegarAtividade)();
    // The name of the class's importer file (AClasse: the class asked).
    QString (*NomeArquivoImportador)(TClass AClasse);
    // The notice moments offered: "caption=moment" lines joined by CR LF.
    QString (*ListaAvisos)();
};

namespace nOperacoesClasse {

// The neutral answers: nothing added, empty items, no modules (ordinal 0), right 1, unknown
// kind, activity 0, the class name without its first seven characters, "Abrir=1".
namespace Padrao {
void GerarPrincAction(TnActionList* AActionList, const TNotifyEvent& AOnExecute, TnPerModulos& AModulos);
QString PegarVerificaSelecao();
QString PegarMasterVerificaSelecao();
TnPerModulo PegarModulos(TnPerModulos& AModulos);
Word PegarDireitoAdicional();
TnTipoObjeto PegarTipoObjeto();
SmallInt PegarAtividade();
QString NomeArquivoImportador(TClass AClasse);
QString ListaAvisos();
}  // namespace Padrao

// The table of the static members of C (the neutral answer for each one C has none of).
template <class C>
TnOperacoesClasse TabelaDe() {
    TnOperacoesClasse T{
        &Padrao::GerarPrincAction, &Padrao::PegarVerificaSelecao,  &Padrao::PegarMasterVerificaSelecao,
        &Padrao::PegarModulos,     &Padrao::PegarDireitoAdicional, &Padrao::PegarTipoObjeto,
        &Padrao::PegarAtividade,   &Padrao::NomeArquivoImportador, &Padrao::ListaAvisos};
#define TARNEX_OPERACAO_CLASSE_(Nome)                                     \
    if constexpr (requires(TnOperacoesClasse & X) { X.Nome = &C::Nome; }) \
        T.Nome = &C::Nome;
    TARNEX_OPERACAO_CLASSE_(GerarPrincAction)
    TARNEX_OPERACAO_CLASSE_(PegarVerificaSelecao)
    TARNEX_OPERACAO_CLASSE_(PegarMasterVerificaSelecao)
    TARNEX_OPERACAO_CLASSE_(PegarModulos)
    TARNEX_OPERACAO_CLASSE_(PegarDireitoAdicional)
    TARNEX_OPERACAO_CLASSE_(PegarTipoObjeto)
    TARNEX_OPERACAO_CLASSE_(PegarAtividade)
    TARNEX_OPERACAO_CLASSE_(NomeArquivoImportador)
    TARNEX_OPERACAO_CLASSE_(ListaAvisos)
#undef TARNEX_OPERACAO_CLASSE_
    // An answer that depends on the class asked (another of its operations) comes from a member
    // template taking the class, used while C's ListaAvisos is the one of the template's class
    // (ListaAvisosSemClasse); a ListaAvisos of C's own still wins.
    if constexpr (requires { &C::template ListaAvisosClasse<C>; C::ListaAvisosSemClasse(); }) {
        if (&C::ListaAvisos == C::ListaAvisosSemClasse()) {
            T.ListaAvisos = &C::template ListaAvisosClasse<C>;
        }
    }
    return T;
}

// Registers (or replaces) AClasse's table.
void Registrar(TClass AClasse, const TnOperacoesClasse& ATabela);
// Removes AClasse's own table (tests); its descendants then answer with the next ancestor's.
void Desregistrar(TClass AClasse);
// The table of AClasse or of its nearest ancestor that has one; nullptr when none has.
const TnOperacoesClasse* Procurar(TClass AClasse);
// Procurar, or the neutral table when none is found (also for nullptr).
const TnOperacoesClasse& De(TClass AClasse);
// AClasse itself registered a table.
bool TemPropria(TClass AClasse);

}  // namespace nOperacoesClasse

// In one .cpp: registers Class's table when the program starts.
#define TARNEX_CLASS_OPERATIONS(Class)                                                                  \
    namespace {                                                                                         \
    [[maybe_unused]] const bool TarnexOperacoesClasse_##Class =                                         \
        (nOperacoesClasse::Registrar(Class::StaticClass(), nOperacoesClasse::TabelaDe<Class>()), true); \
    }
