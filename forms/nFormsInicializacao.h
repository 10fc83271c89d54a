#pragma once
// Start-up of the form framework's library. Programs (and the test suites that need them) call
// nForms::Inicializar once at start: it fills the lower layers' hooks that the framework serves,
// the version recorded beside the program for the connection module's post-connect check
// (nUtilArquivo::GanchoLerVersaoPrograma), the support report's component and live-object texts
// (GanchoPegarInfoComponente, GanchoPegarInfoCriados) and the running module's name for the
// launcher's command line (nDMConexao_U::GanchoNomeModuloAtual), the selection parameters of the
// diagnostic texts (nUtilForm::GanchoParametrosSelecao); and it registers the scroll-box dialog
// (TnFrmDlgScrollBox) that the selection module makes by name. Later calls do nothing.
namespace nForms {
void Inicializar();
}
