#pragma once
// What the two message-list frames (the flat list and the tree) share: the splitter that follows
// the frame's visibility, and the popup items that act on the file a message line names.
//
//   void TnFraListaMensagem::SetVisible(bool Value) {
//       nUtilListaMensagem::MostrarComSplitter(this, FSplitter, Value);
//   }
//   void TnFraListaMensagem::nPopupMenuPopup(TObject*) {
//       nUtilListaMensagem::AjustarItensArquivo(LinhaSelecionada(), Abrir1, Abrirpasta1, CopiarArquivo);
//   }
#include <QString>

class TControl;
class TMenuItem;
class TPopupMenu;
class TSplitter;

namespace nUtilListaMensagem {

// The filter and the title of the "Gravar em Arquivo..." prompt.
inline constexpr const char* FiltroGravarArquivo = "Arquivo Texto(*.txt)|*.txt|Todos|*.*";
inline constexpr const char* TituloGravarArquivo = "Gravar em Arquivo";

// Sets Frame's visibility through TControl's own setter (not the virtual one, so a frame may call
// this from its SetVisible override), then, when Splitter is assigned: on showing, takes the
// splitter out of the alignment, shows it, puts its Top at Frame's Top less its height and gives
// it Frame's Align, so that it lies just above the frame; on hiding, hides the splitter. Frame
// nullptr does nothing.
void MostrarComSplitter(TControl* Frame, TSplitter* Splitter, bool Value);

// Right clicks on Controle (on the viewport of a list or tree) pop Menu up at the mouse, as a
// control's PopupMenu with AutoPopup does on the platform: OnPopup first, then the menu. Nothing
// happens once Menu is freed, nor while its AutoPopup is off. Either may be nullptr (no link).
void LigarMenuPopup(TControl* Controle, TPopupMenu* Menu);

// The existing file or folder that a message line names (nUtilArquivo::PegarArquivoDoTexto);
// empty when none.
QString ArquivoDaLinha(const QString& Linha);

// The popup rule: Abrir is visible only when Linha names an existing file or folder; AbrirPasta
// and CopiarArquivo take Abrir's visibility. Any item may be nullptr.
void AjustarItensArquivo(const QString& Linha, TMenuItem* Abrir, TMenuItem* AbrirPasta,
                         TMenuItem* CopiarArquivo);

// "Abrir": opens the file Linha names (nUtilArquivo::AbrirArquivo, which goes to the injectable
// opener); nothing when the line names none.
void AbrirArquivoDaLinha(const QString& Linha);
// "Abrir pasta": opens the folder of the file Linha names (nUtilArquivo::AbrirPastaArquivo);
// nothing when the line names none.
void AbrirPastaDaLinha(const QString& Linha);
// "Copiar Arquivo": the clipboard (rtl::Clipboard) receives the file name Linha names, empty
// when none.
void CopiarArquivoDaLinha(const QString& Linha);

// The clipboard (rtl::Clipboard, through the user-interaction service) receives Texto.
void CopiarTexto(const QString& Texto);

// "Gravar em Arquivo...": asks for a file with nUtilArquivo::SelecionarArquivo (filter
// FiltroGravarArquivo, default extension "txt", title TituloGravarArquivo, no initial folder, an
// open dialog in which a new name may be typed); when confirmed, saves Texto's lines with
// nUtilArquivo::SalvarListaArquivo and the default extension ".txt" (which asks its own folder
// and overwrite questions, and whose errors pass to the caller). False when cancelled: nothing
// is saved.
bool GravarTextoEmArquivo(const QString& Texto);

}  // namespace nUtilListaMensagem
