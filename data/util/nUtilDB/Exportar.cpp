/*
 * Writes the records of a dataset as text in four shapes: an HTML table, fixed-width columns with
 * optional side files for blobs, lines delimited by a bar, and a string returned to the caller.
 * Each export walks the dataset's own cursor from First to Eof, so the order and filter in force
 * decide what comes out; only the fixed-width export puts the cursor back afterwards. The HTML and
 * delimited exports build the whole text in memory and hand it to GravarArquivo, while the
 * fixed-width one writes blocks as it goes. Text is encoded to the code page just before it
 * reaches a file.
 */
#include "data/util/nUtilDB/Exportar.h"

#include <QDir>
#include <QSaveFile>
#include <memory>
#include <vector>

#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "data/util/nUtilDB/Registros.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilDB {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Barra = QStringLiteral("|");
const QString Branco = QStringLiteral(" ");
// Counted in encoded bytes, not characters; a block may pass it by up to one line, since the size
// is tested after a line is added.
constexpr qsizetype TamanhoBloco = 64 * 1024;

// One zero for each decimal of the field's Size: a size of 2 gives "0.00", so 1.5 comes out as
// 1.50.
QString MascaraDecimais(const TField* Campo) {
    return QStringLiteral("0.") + QString(Campo->Size(), u'0');
}

bool EhBCD(const TField* Campo) {
    return Campo->DataType() == ftBCD || Campo->DataType() == ftFMTBcd;
}

// BCD and FMTBcd fields that are not null with as many decimals as their size, else the edit text.
QString TextoValor(const TField* Campo) {
    // A null must not reach FormatBcd, where it would be formatted as a number; it keeps its edit
    // text instead.
    if (EhBCD(Campo) && !Campo->IsNull()) {
        return rtl::FormatBcd(MascaraDecimais(Campo), Campo->AsBCD());
    }
    return Campo->Text();
}

// The alignment's ordinal, the form in which PreencherTexto takes the side to pad.
Integer Alinhamento(const TField* Campo) {
    return static_cast<Integer>(Campo->Alignment());
}

// "a.OBS.txt" for field OBS beside "a.txt": the extension of the name part is kept at the end.
QString NomeLateral(const QString& Arquivo, const QString& Campo) {
    const qsizetype Pasta = Arquivo.lastIndexOf(u'/');
    const qsizetype Ponto = Arquivo.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder, not to an extension: "a.b/dump" with field
    // OBS gives "a.b/dump.OBS".
    const qsizetype Corte = Ponto > Pasta ? Ponto : Arquivo.size();
    return Arquivo.left(Corte) + u'.' + Campo + Arquivo.mid(Corte);
}

// Whole or not at all: a file that was there stays as it was when writing fails.
void GravarArquivo(const QString& Arquivo, const QString& Texto) {
    const QByteArray Bytes = rtl::codepage::Encode(Texto);
    QSaveFile F(Arquivo);
    // The order matters: commit, which puts the new file in place of the old one, is reached only
    // after every byte was accepted. On any earlier failure QSaveFile drops its temporary file
    // when it is destroyed.
    if (!F.open(QIODevice::WriteOnly) || F.write(Bytes) != Bytes.size() || !F.commit()) {
        throw EFCreateError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(Arquivo, F.errorString()));
    }
}

// Keeps the controls bound to the dataset disabled for as long as the object lives, and enables
// them again even when an exception leaves the scope. Copying is deleted because each copy would
// call EnableControls once more than DisableControls was called.
struct TControlesDesligados {
    TDataSet* D;
    explicit TControlesDesligados(TDataSet* DataSet) : D(DataSet) { D->DisableControls(); }
    ~TControlesDesligados() { D->EnableControls(); }
    TControlesDesligados(const TControlesDesligados&) = delete;
    TControlesDesligados& operator=(const TControlesDesligados&) = delete;
};

// The text of an HTML cell: integer and decimal fields with a size with that many decimals.
QString TextoCelula(const TField* Campo) {
    if (Campo->IsNull() || Campo->Size() == 0 || !nUtil::EhTipoNumerico(Campo->DataType())) {
        return Campo->Text();
    }
    // BCD values are formatted straight from their decimal digits; going through AsFloat could
    // round values with more digits than a double holds.
    if (EhBCD(Campo)) {
        return rtl::FormatBcd(MascaraDecimais(Campo), Campo->AsBCD());
    }
    return rtl::FormatFloat(MascaraDecimais(Campo), Campo->AsFloat());
}

// The side file of one blob field; closed for good after a short write.
struct TArquivoLateral {
    TField* Campo;
    std::unique_ptr<TFileStream> Arquivo;

    // Appends the field's value in the current record as an eight-digit, zero-padded byte count
    // followed by the bytes: "abc" becomes "00000003abc". An empty text still writes "00000000",
    // so the nth entry belongs to the nth record. Must be called before the dataset moves on.
    void Gravar() {
        if (!Arquivo) {
            return;
        }
        QByteArray Texto = Campo->AsAnsiString();
        // One closing NUL is taken as a terminator and left out of both the count and the data.
        if (Texto.endsWith('\0')) {
            Texto.chop(1);
        }
        const QByteArray Tamanho = QByteArray::number(Texto.size()).rightJustified(8, '0');
        if (Arquivo->Write(Tamanho.constData(), Tamanho.size()) != Tamanho.size() ||
            (!Texto.isEmpty() && Arquivo->Write(Texto.constData(), Texto.size()) != Texto.size())) {
            // Destroying the stream closes the file and makes later calls return at once, so a
            // failing side file does not stop the main export.
            Arquivo.reset();
        }
    }
};

}  // namespace

// Replaces markup characters with entities and characters outside the code page with numeric
// references, so encoding the result later loses nothing. The single pass never escapes the
// ampersand of a reference it has just written.
QString EscaparHtml(const QString& Texto) {
    QString R;
    R.reserve(Texto.size());
    for (qsizetype I = 0; I < Texto.size(); ++I) {
        const QChar C = Texto[I];
        switch (C.unicode()) {
            case u'&':
                R += QLatin1String("&amp;");
                break;
            case u'<':
                R += QLatin1String("&lt;");
                break;
            case u'>':
                R += QLatin1String("&gt;");
                break;
            case u'"':
                R += QLatin1String("&quot;");
                break;
            default:
                if (rtl::codepage::InPage(C.unicode())) {
                    R += C;
                } else if (C.isHighSurrogate() && I + 1 < Texto.size() && Texto[I + 1].isLowSurrogate()) {
                    // A surrogate pair is one character and needs one reference: U+1F600 gives
                    // "&#128512;". The extra increment skips the low half, which would otherwise
                    // be written again by itself.
                    R += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(C, Texto[I + 1]));
                    ++I;
                } else {
                    R += QStringLiteral("&#%1;").arg(C.unicode());
                }
        }
    }
    return R;
}

QString AtributoAlinhamento(TAlignment Alinhamento) {
    switch (Alinhamento) {
        case taRightJustify:
            return QStringLiteral("align=\"Right\"");
        case taCenter:
            return QStringLiteral("align=\"Center\"");
        default:
            // Left alignment is already the default of an HTML cell, so it needs no attribute.
            return QString();
    }
}

void ExportarEmArquivo(TDataSet* DataSet, const QString& Titulo) {
    QString Arquivo;
    // Cancelling the dialog returns before the dataset is touched. Whichever extension is chosen,
    // the content written is the same HTML.
    if (!nUtilArquivo::SelecionarArquivo(Arquivo,
                                         QStringLiteral("Microsoft Excel (*.xls)|*.xls|Página Internet (*.htm)|*.htm"),
                                         QStringLiteral("xls"), QStringLiteral("Exportar em Arquivo"),
                                         rtl::ProgramFolder(), true)) {
        return;
    }
    std::vector<TField*> Visiveis;
    for (Integer I = 0; I < DataSet->Fields()->Count(); ++I) {
        if (DataSet->Fields()->Fields(I)->Visible()) {
            Visiveis.push_back(DataSet->Fields()->Fields(I));
        }
    }
    const QString N = QString::number(Visiveis.size());
    // Builds one table row from the visible fields; TextoDe chooses the text, so the heading row
    // (labels) and the data rows (TextoCelula) share the same columns, alignment and escaping.
    const auto Linha = [&](const auto& TextoDe) {
        QString L = QStringLiteral("<tr>");
        for (const TField* Campo : Visiveis) {
            L += QStringLiteral("<td ") + AtributoAlinhamento(Campo->Alignment()) + u'>' + EscaparHtml(TextoDe(Campo)) +
                 QStringLiteral("</td>");
        }
        return L + QStringLiteral("</tr>") + CRLF;
    };

    QString Html = QStringLiteral("<html><head></head><body>") + CRLF +
                   QStringLiteral("<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\">") + CRLF +
                   QStringLiteral("<tr><td colspan=\"") + N + QStringLiteral("\"></td></tr>") + CRLF +
                   QStringLiteral("<tr><td colspan=\"") + N + QStringLiteral("\" align=\"Center\"><b>") +
                   EscaparHtml(Titulo) + QStringLiteral("</b></td></tr>") + CRLF +
                   Linha([](const TField* Campo) { return Campo->DisplayLabel(); }) +
                   QStringLiteral("<tr><td colspan=\"") + N + QStringLiteral("\" align=\"Center\">&nbsp</td></tr>") +
                   CRLF;
    {
        // The inner block ends this object's life before the file is written, so the controls are
        // live again even if GravarArquivo throws.
        const TControlesDesligados Desligados(DataSet);
        DataSet->First();
        while (!DataSet->Eof()) {
            Html += Linha(TextoCelula);
            DataSet->Next();
        }
    }
    Html += QStringLiteral("</table></body></html>") + CRLF;
    GravarArquivo(Arquivo, Html);
}

void ExportarDataSetTexto(TDataSet* DataSet, const QString& NomeArquivo, bool ExportarBlobs) {
    QString Arquivo = NomeArquivo;
    if (Arquivo.isEmpty()) {
        QDir().mkpath(nUtil::PegarDirTemp());
        // The time down to milliseconds keeps the names of successive exports apart.
        Arquivo = nUtil::PegarDirTemp() + (DataSet->Owner() ? DataSet->Owner()->Name() : QString()) +
                  DataSet->Name() + rtl::FormatDateTime(QStringLiteral("yymmddhhnnsszzz"), rtl::Now()) +
                  QStringLiteral(".txt");
    }
    // Created before the cursor moves, so a file that cannot be created leaves the dataset where
    // it was.
    TFileStream Principal(Arquivo, fmCreate);
    TBookmark Marca = DataSet->GetBookmark();
    // Runs on both the normal and the error path. The position is restored only if the bookmark is
    // still valid, but the bookmark is freed either way.
    const auto Restaurar = [&] {
        if (DataSet->BookmarkValid(Marca)) {
            DataSet->GotoBookmark(Marca);
        }
        DataSet->FreeBookmark(Marca);
    };
    std::vector<TArquivoLateral> Laterais;
    try {
        DataSet->First();
        const TFields* Campos = DataSet->Fields();
        std::vector<Integer> Larguras;
        QStringList Cabecalho;
        for (Integer I = 0; I < Campos->Count(); ++I) {
            const TField* Campo = Campos->Fields(I);
            // A column is never narrower than its heading: display width 5 with the name CODIGO
            // gives 6. Rows reuse these widths by field index, which keeps them lined up with the
            // heading.
            Larguras.push_back(std::max<Integer>(Campo->DisplayWidth(), Integer(Campo->FieldName().size())));
            Cabecalho << nUtil::PreencherTexto(Branco, rtl::UpperCase(Campo->FieldName()), Larguras.back(),
                                               Alinhamento(Campo));
        }
        QByteArray Bloco = rtl::codepage::Encode(Cabecalho.join(Barra) + CRLF);
        if (ExportarBlobs) {
            for (Integer I = 0; I < Campos->Count(); ++I) {
                TField* Campo = Campos->Fields(I);
                if (nUtil::EhTipoBlob(Campo->DataType())) {
                    Laterais.push_back(
                        {Campo, std::make_unique<TFileStream>(NomeLateral(Arquivo, Campo->FieldName()), fmCreate)});
                }
            }
        }
        QString Linha;
        while (!DataSet->Eof()) {
            Linha.clear();
            for (Integer I = 0; I < Campos->Count(); ++I) {
                const TField* Campo = Campos->Fields(I);
                QString Texto = TextoValor(Campo);
                if (EhBCD(Campo) && !Campo->IsNull() && Texto.size() > Larguras[I]) {
                    Texto.truncate(Larguras[I] - 1);
                }
                if (I > 0) {
                    Linha += Barra;
                }
                Linha += nUtil::PreencherTexto(Branco, Texto, Larguras[I], Alinhamento(Campo));
            }
            Bloco += rtl::codepage::Encode(Linha + CRLF);
            if (Bloco.size() >= TamanhoBloco) {
                Principal.WriteBuffer(Bloco.constData(), Bloco.size());
                Bloco.clear();
            }
            // Side files read the current record, so this has to come before Next.
            for (TArquivoLateral& L : Laterais) {
                L.Gravar();
            }
            DataSet->Next();
        }
        // Writes what is left below the block size; for a dataset without records that is just the
        // heading line.
        Principal.WriteBuffer(Bloco.constData(), Bloco.size());
    } catch (...) {
        Restaurar();
        throw;
    }
    Restaurar();
}

// Unlike the fixed-width export, values go out without padding and the cursor stays at the end.
void ExportarDataSetDelimitado(TDataSet* DataSet, const QString& NomeArquivo) {
    DataSet->First();
    const TFields* Campos = DataSet->Fields();
    QStringList Partes;
    for (Integer I = 0; I < Campos->Count(); ++I) {
        Partes << rtl::UpperCase(Campos->Fields(I)->FieldName());
    }
    QString Texto = Partes.join(Barra) + CRLF;
    while (!DataSet->Eof()) {
        for (Integer I = 0; I < Campos->Count(); ++I) {
            if (I > 0) {
                Texto += Barra;
            }
            Texto += TextoValor(Campos->Fields(I));
        }
        Texto += CRLF;
        DataSet->Next();
    }
    GravarArquivo(NomeArquivo, Texto);
}

QString DataSetParaTexto(TDataSet* DataSet) {
    DataSet->First();
    const TFields* Campos = DataSet->Fields();
    QStringList Cabecalho;
    for (Integer I = 0; I < Campos->Count(); ++I) {
        const TField* Campo = Campos->Fields(I);
        Cabecalho << nUtil::PreencherTexto(Branco, Campo->FieldName(), Campo->DisplayWidth(), Alinhamento(Campo));
    }
    QString Texto = Cabecalho.join(Barra) + CRLF;
    while (!DataSet->Eof()) {
        // The break goes before each record, so together with the one ending the heading it leaves
        // a blank line under the heading, and the loop adds none after the last record. Without
        // records only the heading line is returned.
        Texto += CRLF + RegistroParaTexto(DataSet);
        DataSet->Next();
    }
    return Texto;
}

}  // namespace nUtilDB
