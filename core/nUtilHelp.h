#pragma once
// Help topics. The help file is a folder of HTML topic pages (the application's help-file
// setting); a topic opens as a file URL through the URL opener, which tests replace.
//
//   nUtilHelp::DefinirArquivoAjuda("/opt/tarnex/ajuda");
//   nUtilHelp::AbrirAjuda("rel.vendas.htm");            // opens .../ajuda/rel_vendas.html
#include <QString>
#include <QUrl>
#include <functional>

class TComponent;

namespace nUtilArquivoMini {
// Raises Exception "Arquivo de ajuda não encontrado!" when the help folder does not exist;
// otherwise opens the page: the topic without every occurrence of its extension, "." made "_",
// + ".html". A failure of the opener is not reported.
void AbrirAjuda(const QString& Topico);
// The topic of a component: its published "HelpKeyword" when not empty, else its name; ".htm" is
// appended unless the topic holds ".htm". An empty topic opens nothing.
void AbrirAjudaComponente(const TComponent* Componente);
}  // namespace nUtilArquivoMini

namespace nUtilHelp {
using nUtilArquivoMini::AbrirAjuda;
using nUtilArquivoMini::AbrirAjudaComponente;

// The page file a topic opens (without the folder).
QString PaginaAjuda(const QString& Topico);

// The application's help file (a folder); empty at start.
QString ArquivoAjuda();
void DefinirArquivoAjuda(const QString& Arquivo);

// Opens a URL with the desktop (xdg-open, detached) unless replaced; True when it started.
using TAbridorUrl = std::function<bool(const QUrl& Url)>;
// Installs an opener (an empty one restores the desktop's) and returns the previous one.
TAbridorUrl DefinirAbridorUrl(TAbridorUrl Abridor);
bool AbrirUrl(const QUrl& Url);

// Empties the help file and restores the desktop's opener (tests).
void ReiniciarAjuda();
}  // namespace nUtilHelp
