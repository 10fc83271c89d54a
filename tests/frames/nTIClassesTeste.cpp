/*
 * Publishes the members of a few small test classes under string names, covering the property
 * kinds from integers and sets to nested objects, collections and events, some with defaults. Two
 * helpers at the end let tests look into the editor of a multi-data frame.
 */
#include "tests/frames/nTIClassesTeste.h"

#include "frames/nFraCtrlDBMultData_U.h"
#include "platform/widgets/SynEdit.h"

TARNEX_IMPLEMENT_CLASS(TnTesteFonte) {
    P.Integer("Cor", &TnTesteFonte::Cor);
}

TARNEX_IMPLEMENT_CLASS(TnTesteColuna) {
    P.Integer("Largura", &TnTesteColuna::Largura).Default(0);
    P.String("Titulo", &TnTesteColuna::Titulo);
}

TARNEX_IMPLEMENT_CLASS(TnTesteA) {
    P.String("Nome", &TnTesteA::Nome);
    P.Integer("Largura", &TnTesteA::LarguraFixa);
    P.Boolean("Ativo", &TnTesteA::Ativo).Default(false);
    P.Set("Estilo", &TnTesteA::Estilo).Default(TnTesteEstilos{});
    P.Float("Fator", &TnTesteA::Fator);
    P.Strings("Linhas", &TnTesteA::Linhas);
    P.Object("Fonte", &TnTesteA::Fonte);
    P.Object("Dono", &TnTesteA::DonoNulo);
    P.Collection("Colunas", &TnTesteA::Colunas);
    P.Event("OnMudar", &TnTesteA::OnMudar);
}

TARNEX_IMPLEMENT_CLASS(TnTesteOpcoesObj) {
    P.Set("Opcoes", &TnTesteOpcoesObj::Opcoes);
}

namespace nTesteMultData {
QString TextoEditor(TnFraCtrlDBMultData* AFra) {
    return AFra->DBSynEdit->Text();
}
// The null check matters: without it, a missing highlighter on both sides would compare equal and
// count as highlighting.
bool RealceDfm(TnFraCtrlDBMultData* AFra) {
    return AFra->DBSynEdit->Highlighter() == AFra->SynDfmSyn && AFra->SynDfmSyn != nullptr;
}
}  // namespace nTesteMultData
