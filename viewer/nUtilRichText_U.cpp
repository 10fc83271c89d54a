#include "viewer/nUtilRichText_U.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/classes/Stream.h"
#include "platform/richtext/RichTextDocument.h"

namespace {

constexpr const char* MarcasCabecalho[] = {"{\\rtf", "{\\font", "{\\s", "{\\f", "{\\stylesheet"};
constexpr const char* MarcasCorpo[] = {"{\\plain", "{\\par", "{\\ri", "{\\tx", "{\\tb", "{\\cell"};
constexpr char InicioTabela[] = "\\tblstart";

bool TemMarcaCabecalho(const QByteArray& Linha) {
    return std::any_of(std::begin(MarcasCabecalho), std::end(MarcasCabecalho),
                       [&](const char* Marca) { return Linha.contains(Marca); });
}

// Where the earliest body marker begins, or -1; on equal positions the first of the list wins.
qsizetype InicioDoCorpo(const QByteArray& Linha) {
    qsizetype Melhor = -1;
    for (const char* Marca : MarcasCorpo) {
        const qsizetype Onde = Linha.indexOf(Marca);
        if (Onde >= 0 && (Melhor < 0 || Onde < Melhor)) {
            Melhor = Onde;
        }
    }
    return Melhor;
}

QByteArrayList Linhas(const QByteArray& Rtf) {
    QByteArrayList Resultado = Rtf.split('\n');
    for (QByteArray& Linha : Resultado) {
        if (Linha.endsWith('\r')) {
            Linha.chop(1);
        }
    }
    if (!Resultado.isEmpty() && Resultado.constLast().isEmpty()) {
        Resultado.removeLast();
    }
    return Resultado;
}

// The lines as a string list's text: each one followed by CR LF.
QByteArray Texto(const QByteArrayList& Lista) {
    QByteArray Resultado;
    for (const QByteArray& Linha : Lista) {
        Resultado += Linha;
        Resultado += "\r\n";
    }
    return Resultado;
}

void Gravar(TStringStream& Stream, const QByteArray& Bytes) {
    Stream.SetSize(0);
    Stream.WriteBuffer(Bytes.constData(), Bytes.size());
    Stream.SetPosition(0);
}

// The trial control: Rtf laid out on the pages of Origem.
class TEnsaio {
public:
    explicit TEnsaio(const TRichTextDocument& Origem) : FOrigem(Origem) {}
    const TRichTextDocument& Carregar(const QByteArray& Rtf) {
        FDocumento.Clear();
        FDocumento.LoadFromRtf(Rtf);
        FDocumento.CopyHeaderSettings(FOrigem);
        return FDocumento;
    }

private:
    const TRichTextDocument& FOrigem;
    TRichTextDocument FDocumento;
};

// Page 1 ends inside a table when page 2 begins at one of its rows.
bool PrimeiraPaginaTerminaEmTabela(TRichTextDocument& Rich) {
    if (Rich.PageCount() < 2) {
        return false;
    }
    QTextCursor Cursor(&Rich.Document());
    Cursor.setPosition(Rich.PageRange(2).first);
    return Cursor.currentTable() != nullptr;
}

}  // namespace

namespace nUtilRichText_U {

void DistribuirLinha(const QByteArray& Linha, bool Preenchendo, QByteArrayList& Primeira,
                     QByteArrayList& Resto) {
    if (TemMarcaCabecalho(Linha)) {
        const qsizetype Corpo = InicioDoCorpo(Linha);
        if (Corpo < 0) {
            Primeira.append(Linha);
            Resto.append(Linha);
            return;
        }
        const QByteArray Cabecalho = Linha.left(Corpo);
        Primeira.append(Cabecalho);
        Resto.append(Cabecalho);
        Primeira.append(Linha.mid(Corpo));
        return;
    }
    (Preenchendo ? Primeira : Resto).append(Linha);
}

bool CortarComTabelas(TRichTextDocument& _ARichEdit, TStringStream& _AStream) {
    const QByteArrayList Todas = Linhas(_ARichEdit.SaveToRtf());
    QByteArrayList Primeira;
    QByteArrayList Resto;
    qsizetype Marca = 0;
    bool Preenchendo = true;
    TEnsaio Ensaio(_ARichEdit);
    const auto Transborda = [&](const QByteArrayList& Parte) {
        return Ensaio.Carregar(Texto(Parte) + "}}").PageCount() > 1;
    };
    const auto SemTexto = [&](const QByteArrayList& Parte) {
        return Ensaio.Carregar(Texto(Parte) + "}}").Document().toPlainText().trimmed().isEmpty();
    };
    for (const QByteArray& Linha : Todas) {
        if (Preenchendo && Linha.contains(InicioTabela)) {
            Marca = Primeira.size();
        }
        // Once the first part is full it no longer changes, so it is not laid out again.
        if (Marca != 0 && Preenchendo && Transborda(Primeira)) {
            Preenchendo = false;
            qsizetype Corte = Marca;
            // Moving the table whole would leave the first part without text and hand the caller
            // the same remainder again: the table is cut between rows instead, before the line
            // that overflowed (its first row stays even when it alone is taller than a page).
            if (SemTexto(Primeira.mid(0, Marca))) {
                Corte = std::max(Marca + 1, Primeira.size() - 1);
            }
            Resto.append(Primeira.mid(Corte));
            Primeira.resize(std::min(Corte, Primeira.size()));
        }
        DistribuirLinha(Linha, Preenchendo, Primeira, Resto);
    }
    Gravar(_AStream, Texto(Primeira) + "}}");
    _ARichEdit.Clear();
    _ARichEdit.LoadFromRtf(Texto(Resto));
    _ARichEdit.ReformatAll();
    return Resto.size() == Todas.size();
}

}  // namespace nUtilRichText_U

bool TnUtilRichText::ExtractFirstPageToStream(TRichTextDocument& _ARichEdit, TStringStream& _AStream) {
    const QByteArray PrimeiraPagina = _ARichEdit.SavePageToRtf(1);
    if (PrimeiraPagina.contains(InicioTabela)) {
        // Page ranges follow the layout, so page 1 alone nearly always fits one page; a page that
        // ends inside a table is what makes the table overflow.
        TEnsaio Ensaio(_ARichEdit);
        if (Ensaio.Carregar(PrimeiraPagina).PageCount() > 1 || PrimeiraPaginaTerminaEmTabela(_ARichEdit)) {
            return nUtilRichText_U::CortarComTabelas(_ARichEdit, _AStream);
        }
    }
    Gravar(_AStream, PrimeiraPagina);
    const int Paginas = _ARichEdit.PageCount();
    _ARichEdit.DeletePage(1);
    return Paginas == 1;
}
