// The report-file writer: pages and every payload copied into .nhz files of their own (one per
// separator group with Separar) that a preview opens and reads back as the source.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/os/UserInteraction.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/DesktopInteraction.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwExport.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace {

// Builds reports through a scripted preview, exports them to .nhz files, opens each result in a
// second preview and compares both sides as text. A page is flattened into lines: its grid and
// item count, then each item's record in hex followed by its payloads. Payload offsets are zeroed
// first, because a copy stores the same payload at another place; what is left must match exactly.
// The order is fixed: begin, add pages, finish, export, then open the copy. The tests cover
// grouped and whole exports, rich text without a picture, damaged items, an empty report and an
// empty file name.
std::string S(const QString& Value) {
    return Value.toStdString();
}

// A payload read back through the store: texts as text, binaries by their bytes' digest.
QString Texto(TnrwPageStore& St, Int64 Inicio, Integer Tamanho) {
    // The quotes keep an empty text visible and mark where a payload ends; the damaged-item test
    // matches on them.
    return QStringLiteral("\"%1\"").arg(St.ReadString(Inicio, Tamanho));
}
QString Binario(const QString& Arquivo) {
    // An empty name from the store's readers is taken as a failed read, and gets a marker of its
    // own instead of the digest of no bytes.
    if (Arquivo.isEmpty()) {
        return QStringLiteral("<unreadable>");
    }
    const QByteArray Bytes = testutil::ReadAll(Arquivo);
    return QStringLiteral("%1 bytes %2")
        .arg(Bytes.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Md5).toHex()));
}

// One item: its record with the payload offsets cleared, and its payloads.
QString Item(TnrwPageStore& St, TnrwItemRecord I) {
    QStringList Partes;
    switch (I.ItemType()) {
        case nrwItemLabel:
            Partes << Texto(St, I.LabelStart(), I.LabelLength());
            I.SetLabelStart(0);
            break;
        case nrwItemFont:
        // Text fonts and barcode fonts keep their name in the same record fields, so one branch
        // serves both.
        case nrwItemBarcodeFont:
            Partes << Texto(St, I.FontStart(), I.FontLength());
            I.SetFontStart(0);
            break;
        case nrwItemAngle:
            Partes << Texto(St, I.AngleStart(), I.AngleLength());
            I.SetAngleStart(0);
            break;
        case nrwItemImage:
            Partes << Binario(St.ReadImage(I.ImageStart(), I.ImageLength()));
            I.SetImageStart(0);
            break;
        // Barcodes and charts reuse the image fields for start and length, but each has its own
        // reader in the store. Picking the wrong reader would interpret the bytes as another kind
        // of payload.
        case nrwItemBarcode:
            Partes << Binario(St.ReadBarCode(I.ImageStart(), I.ImageLength()));
            I.SetImageStart(0);
            break;
        case nrwItemGrafico:
            Partes << Binario(St.ReadGrafico(I.ImageStart(), I.ImageLength()));
            I.SetImageStart(0);
            break;
        // A caption carries two payloads, its text and its attributes, so two offsets must be
        // cleared.
        case nrwItemCaption:
            Partes << Texto(St, I.CaptionStart(), I.CaptionLength())
                   << Texto(St, I.AtributosStart(), I.AtributosLength());
            I.SetCaptionStart(0);
            I.SetAtributosStart(0);
            break;
        // This is the rendered picture of a rich text. Its source text travels in separate items,
        // handled in the next case.
        case nrwItemRichText:
            Partes << Binario(St.ReadImage(I.RichTextImageStart(), I.RichTextImageLength()));
            I.SetRichTextImageStart(0);
            break;
        case nrwItemTextRichText:
            Partes << Texto(St, I.TextRichTextTextStart(), I.TextRichTextTextLength());
            I.SetTextRichTextTextStart(0);
            break;
        case nrwItemCertificateInfo:
            Partes << Texto(St, I.CertificateStart(), I.CertificateLengt());
            I.SetCertificateStart(0);
            break;
        // Kinds without a case here, such as shapes, are compared by their record alone.
        default:
            break;
    }
    // The whole fixed-size record goes in, so coordinates, sizes, indexes and payload lengths are
    // all compared; a field left behind by the copy changes the hex.
    const QByteArray Registro(reinterpret_cast<const char*>(I.Data()), int(TnrwItemRecord::Size));
    // Payloads come last for two reasons. Tests can check the end of a line for a text, and a
    // percent sign followed by a digit inside a payload is not taken as a placeholder by a later
    // arg call.
    return QStringLiteral("%1 [%2] %3")
        .arg(int(I.ItemTypeByte()))
        .arg(QString::fromLatin1(Registro.toHex()))
        .arg(Partes.join(QLatin1Char(' ')));
}

// Pages De..Ate of a store, one entry per page: its grid, its item count and its items read back.
// Page numbers and item places are left out; Numeros gets the stored page numbers.
QStringList Paginas(TnrwPageStore& St, Integer De, Integer Ate, std::vector<Integer>* Numeros = nullptr) {
    QStringList Saida;
    for (Integer N = De; N <= Ate; ++N) {
        TnrwPageRecord Pg;
        // An unreadable page still yields an entry, so the list keeps one entry per page and later
        // pages stay aligned. Its number is not added to Numeros.
        if (!St.ReadPageData(N, Pg)) {
            Saida << QStringLiteral("<page %1 unreadable>").arg(N);
            continue;
        }
        // Numbers are returned apart from the text because they differ by design: page 3 of the
        // source is page 1 in the file of group B.
        if (Numeros != nullptr) {
            Numeros->push_back(Pg.PageNumber());
        }
        QStringList Itens{
            QStringLiteral("grid %1x%2, %3 items").arg(Pg.GridX()).arg(Pg.GridY()).arg(Pg.NumberOfObjects())};
        // ReadItem is given no position, so it continues from the page read just above. Items must
        // be taken in order, and the payload reads made by Item happen between them.
        for (Integer K = 0; K < Pg.NumberOfObjects(); ++K) {
            TnrwItemRecord I;
            // After a failed read the place of the next item is unknown, so the rest of the page
            // is given up.
            if (!St.ReadItem(I)) {
                Itens << QStringLiteral("<item unreadable>");
                break;
            }
            Itens << Item(St, I);
        }
        Saida << Itens.join(QLatin1Char('\n'));
    }
    return Saida;
}

// Holds the source report and the helpers that fill it. Googletest makes a new fixture for each
// test, so no report carries over from one test to the next.
class ExportNhzFixture : public testutil::TScriptedFixture {
protected:
    testutil::TExportPreview P;

    // A page holding one item of every kind with a payload, all differing from page to page.
    static void PaginaCompleta(testutil::TPageStoreWriter& W, Integer K, const QString& Caption) {
        // The grid depends on K, so swapped pages are noticed: page 1 has 9x16, page 2 has 10x16.
        W.StartPage(8 + K, 16);
        if (!Caption.isEmpty()) {
            W.Caption(Caption, QStringLiteral("grupo=%1;pagina=%2").arg(Caption).arg(K));
        }
        W.Font(K % 2 ? QStringLiteral("Arial") : QStringLiteral("Times New Roman"), SmallInt(9 + K), 1);
        W.Label(QStringLiteral("Página %1 — ação").arg(K), 8, 16, 200, 32);
        W.Font(QString(), 10);  // keeps the previous name: no payload

        TnrwItemRecord Fb;
        Fb.SetItemType(nrwItemBarcodeFont);
        const QString NomeBarras = QStringLiteral("Code 128 %1").arg(K);
        // W.Text stores the string among the payloads and returns its start; the record needs that
        // start and the length in characters to find it again.
        Fb.SetFontStart(W.Text(NomeBarras));
        Fb.SetFontLength(Integer(NomeBarras.size()));
        Fb.SetFontSize(12);
        W.Item(Fb);

        TnrwItemRecord A;
        A.SetItemType(nrwItemAngle);
        const QString Girado = QStringLiteral("Vertical %1").arg(K);
        A.SetAngleLeft(10);
        A.SetAngleTop(40);
        A.SetAngleRight(30);
        A.SetAngleBottom(200);
        A.SetAngle(900);
        A.SetAngleStart(W.Text(Girado));
        A.SetAngleLength(Integer(Girado.size()));
        W.Item(A);

        // Writes just the item record, with the same box for each kind. The payload must already
        // be saved, as its start and length are passed in.
        auto Renderer = [&W](TnrwItemType Tipo, Int64 Inicio, Integer Tamanho) {
            TnrwItemRecord I;
            I.SetItemType(Tipo);
            I.SetImageLeft(10);
            I.SetImageTop(220);
            I.SetImageRight(210);
            I.SetImageBottom(300);
            I.SetImageStart(Inicio);
            I.SetImageLength(Tamanho);
            W.Item(I);
        };
        // Each save below overwrites this pair, so the item that uses it must be written before
        // the next save.
        Int64 Inicio = 0;
        Integer Tamanho = 0;
        TBitmap Bmp;
        Bmp.SetSize(20 + K, 10);
        ASSERT_TRUE(W.Store().SaveImage(Bmp, Inicio, Tamanho));
        Renderer(nrwItemImage, Inicio, Tamanho);
        Renderer(nrwItemImage, Inicio, Tamanho);  // the same picture twice
        TnBarcode Barras;
        Barras.Bar_Caption = QStringLiteral("78912345678%1").arg(K);
        ASSERT_TRUE(W.Store().SaveBarCode(Barras, Inicio, Tamanho));
        Renderer(nrwItemBarcode, Inicio, Tamanho);
        TnrwDBChart Grafico;
        Grafico.Title = QStringLiteral("Vendas %1").arg(K);
        ASSERT_TRUE(W.Store().SaveGrafico(Grafico, Inicio, Tamanho));
        Renderer(nrwItemGrafico, Inicio, Tamanho);

        // Cut after 12 characters to make a source that spans two items: the first holds the RTF
        // opening up to the blank after "ansi", the second starts at "texto rico".
        const QString Fonte = QStringLiteral("{\\rtf1\\ansi texto rico da página %1}").arg(K);
        for (const QString& Pedaco : {Fonte.left(12), Fonte.mid(12)}) {
            TnrwItemRecord T;
            T.SetItemType(nrwItemTextRichText);
            T.SetTextRichTextTextStart(W.Text(Pedaco));
            T.SetTextRichTextTextLength(Integer(Pedaco.size()));
            // Both pieces carry the same index, which ties them together as one source.
            T.SetTextRichTextIndex(SmallInt(K));
            // The flag is 0 on the first piece and 1 on the second, which closes the source.
            T.SetTextRichTextlast(Pedaco == Fonte.left(12) ? 0 : 1);
            W.Item(T);
        }
        TBitmap Rico;
        Rico.SetSize(40, 10 + K);
        ASSERT_TRUE(W.Store().SaveImage(Rico, Inicio, Tamanho));
        TnrwItemRecord R;
        R.SetItemType(nrwItemRichText);
        R.SetRichTextLeft(0);
        R.SetRichTextTop(320);
        R.SetRichTextRight(300);
        R.SetRichTextBottom(360);
        // The same K as in the source pieces links this item to its text, while the picture is
        // found through its own start and length.
        R.SetRichTextRtfIndex(SmallInt(K));
        R.SetRichTextImageStart(Inicio);
        R.SetRichTextImageLength(Tamanho);
        R.SetRichEditWidth(300);
        W.Item(R);

        TnrwItemRecord C;
        C.SetItemType(nrwItemCertificateInfo);
        const QString Certificados = QStringLiteral("EMPRESA %1 LTDA;CONTADOR").arg(K);
        C.SetCertificateStart(W.Text(Certificados));
        C.SetCertificateLengt(Integer(Certificados.size()));
        W.Item(C);

        // A shape has no payload, so it checks that plain records are copied among the others.
        TnrwItemRecord Forma;
        Forma.SetItemType(nrwItemShape);
        Forma.SetShapeType(u'R');
        Forma.SetShapeRight(100);
        Forma.SetShapeBottom(100);
        W.Item(Forma);
        W.EndPage();
    }

    void Relatorio(const QStringList& Captions) {
        auto& W = P.Begin();
        // Payloads no item points to: no place in the copy equals its place in the source.
        W.Text(QString(37, u'x'));
        // Pages count from 1 and captions from 0. With A, A, B, pages 1 and 2 carry A and page 3
        // carries B.
        for (Integer K = 1; K <= Captions.size(); ++K) {
            PaginaCompleta(W, K, Captions[K - 1]);
        }
        ASSERT_TRUE(P.Finish());
    }

    // The written files listed by the last export.
    QStringList Gerados() const {
        // Skipping empty parts makes an empty list give zero files instead of one empty name.
        return P.Preview().ArquivosGerados.split(nrwExport::SeparadorGrupos, Qt::SkipEmptyParts);
    }
};

// A .nhz opened in a preview of its own.
struct TLeitor {
    // A separate preview keeps the copy's store, page count and error list apart from those of the
    // source.
    testutil::TExportPreview Q;
    bool Abrir(const QString& Arquivo) { return Q.Preview().OpenReport(Arquivo, QString()); }
    TnrwPageStore& Store() const { return Q.Preview().Store(); }
};

TEST_F(ExportNhzFixture, ExportNhzSepararWritesOneReportPerGroupThatReadsBackAsTheSource) {
    Relatorio({"A", "A", "B"});
    const QString Arquivo = testutil::TempPath("separado.nhz");
    ASSERT_TRUE(P.Export(nrwexNHZ, Arquivo, true));
    EXPECT_TRUE(P.Erros.isEmpty()) << S(P.Erros.join("\n"));

    const QStringList Arquivos = Gerados();
    // Fatal on a wrong count, because the names are indexed below.
    ASSERT_EQ(Arquivos.size(), 2) << S(P.Preview().ArquivosGerados);
    EXPECT_NE(Arquivos[0], Arquivos[1]);
    struct TGrupo {
        Integer De, Ate;
    };
    // Inclusive page ranges in the source: the two A pages, then the B page.
    const std::vector<TGrupo> Grupos{{1, 2}, {3, 3}};
    for (std::size_t G = 0; G < Grupos.size(); ++G) {
        SCOPED_TRACE(S(Arquivos[qsizetype(G)]));
        ASSERT_TRUE(Arquivos[qsizetype(G)].endsWith(".nhz"));
        TLeitor L;
        ASSERT_TRUE(L.Abrir(Arquivos[qsizetype(G)]));
        // Both ends count: 2 - 1 + 1 = 2 pages for A and 3 - 3 + 1 = 1 for B.
        const Integer Total = Grupos[G].Ate - Grupos[G].De + 1;
        EXPECT_EQ(L.Q.Preview().PageCount(), Total);
        TnrwPageRecord Global;
        // The header stored in each file must give the group's own page count, not the 3 of the
        // source, while the paper data stays that of the report.
        ASSERT_TRUE(L.Store().ReadGlobalData(Global));
        EXPECT_EQ(Global.PageCount(), Total);
        EXPECT_EQ(Global.PaperType(), npqPageLetter);
        EXPECT_FLOAT_EQ(Global.PaperHeight(), 11.0f);

        std::vector<Integer> Numeros;
        // The copy is read from page 1, the source from the group's first page; for B, page 1 is
        // compared with page 3.
        const QStringList Copia = Paginas(L.Store(), 1, Total, &Numeros);
        const QStringList Fonte = Paginas(P.Preview().Store(), Grupos[G].De, Grupos[G].Ate);
        ASSERT_EQ(Copia.size(), Fonte.size());
        for (qsizetype K = 0; K < Copia.size(); ++K) {
            EXPECT_EQ(S(Copia[K]), S(Fonte[K])) << "page " << K + 1;
        }
        // Numbered from 1 in each file.
        std::vector<Integer> Esperados;
        for (Integer K = 1; K <= Total; ++K) {
            Esperados.push_back(K);
        }
        EXPECT_EQ(Numeros, Esperados);
        EXPECT_TRUE(L.Q.Erros.isEmpty()) << S(L.Q.Erros.join("\n"));
    }
}

TEST_F(ExportNhzFixture, ExportNhzWithoutSepararCopiesEveryPageIntoOneFile) {
    Relatorio({"A", "A", "B"});
    const QString Arquivo = testutil::TempPath("inteiro.nhz");
    // A leftover name is planted so that the check after the export shows the list was replaced,
    // not extended.
    P.Preview().ArquivosGerados = QStringLiteral("anterior");
    ASSERT_TRUE(P.Export(nrwexNHZ, Arquivo));
    EXPECT_EQ(S(P.Preview().ArquivosGerados), S(Arquivo));
    TLeitor L;
    ASSERT_TRUE(L.Abrir(Arquivo));
    EXPECT_EQ(L.Q.Preview().PageCount(), 3);
    EXPECT_EQ(Paginas(L.Store(), 1, 3), Paginas(P.Preview().Store(), 1, 3));
    // The copy may be exported again: it is saved with exporting allowed.
    EXPECT_TRUE(L.Store().FPodeExportar);
    // Copying the copy gives the same report.
    const QString Segunda = testutil::TempPath("segunda.nhz");
    ASSERT_TRUE(L.Q.Export(nrwexNHZ, Segunda));
    TLeitor L2;
    ASSERT_TRUE(L2.Abrir(Segunda));
    // Compared with the first source and not with the first copy, so a loss in either of the two
    // runs shows.
    EXPECT_EQ(Paginas(L2.Store(), 1, 3), Paginas(P.Preview().Store(), 1, 3));
}

// A rich text stored with its source only (no picture) is copied with it.
TEST_F(ExportNhzFixture, ExportNhzCopiesARichTextWithoutAStoredPicture) {
    auto& W = P.Begin();
    W.StartPage();
    const QString Fonte = QStringLiteral("{\\rtf1\\ansi notas}");
    TnrwItemRecord T;
    T.SetItemType(nrwItemTextRichText);
    T.SetTextRichTextTextStart(W.Text(Fonte));
    T.SetTextRichTextTextLength(Integer(Fonte.size()));
    T.SetTextRichTextIndex(1);
    T.SetTextRichTextlast(1);
    W.Item(T);
    TnrwItemRecord R;
    R.SetItemType(nrwItemRichText);
    R.SetRichTextTop(20);
    R.SetRichTextRight(300);
    R.SetRichTextBottom(60);
    // Matches the index of the source item above. Picture start and length are not set on this
    // record, which makes the source its one payload.
    R.SetRichTextRtfIndex(1);
    R.SetRichEditWidth(300);
    W.Item(R);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    // Emptied between finishing and exporting, so the export cannot lean on rich texts the painter
    // already holds and has to take the source from the store.
    P.Preview().Painter().FTextRich.clear();
    const QString Arquivo = testutil::TempPath("rico.nhz");
    ASSERT_TRUE(P.Export(nrwexNHZ, Arquivo));
    TLeitor L;
    ASSERT_TRUE(L.Abrir(Arquivo));
    const QStringList Copia = Paginas(L.Store(), 1, 1);
    EXPECT_EQ(S(Copia.join("\n")), S(Paginas(P.Preview().Store(), 1, 1).join("\n")));
    // One occurrence means the source was neither lost nor written a second time on behalf of the
    // rich text item.
    EXPECT_EQ(Copia.join("\n").count(QStringLiteral("notas")), 1);
}

TEST_F(ExportNhzFixture, ExportNhzLeavesOutAnItemWhosePayloadCannotBeRead) {
    auto& W = P.Begin();
    W.StartPage();
    // Two readable labels surround the two damaged items, to show that copying goes on after a
    // failure.
    W.Label("Antes", 8, 16, 80, 32);
    TnrwItemRecord Ruim;
    Ruim.SetItemType(nrwItemLabel);
    Ruim.SetLabelRight(80);
    Ruim.SetLabelBottom(48);
    Ruim.SetLabelStart(1'000'000);  // past the end of the payloads
    Ruim.SetLabelLength(10);
    W.Item(Ruim);
    TnrwItemRecord Certificado;
    Certificado.SetItemType(nrwItemCertificateInfo);
    // A negative start is the other way for an offset to be out of range, here on a different kind
    // of item.
    Certificado.SetCertificateStart(-5);
    Certificado.SetCertificateLengt(3);
    W.Item(Certificado);
    W.Label("Depois", 8, 48, 80, 64);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QString Arquivo = testutil::TempPath("danificado.nhz");
    ASSERT_TRUE(P.Export(nrwexNHZ, Arquivo));
    EXPECT_FALSE(P.Erros.isEmpty());  // the page walk showed the bad label
    P.Erros.clear();

    TLeitor L;
    ASSERT_TRUE(L.Abrir(Arquivo));
    const QStringList Copia = Paginas(L.Store(), 1, 1);
    ASSERT_EQ(Copia.size(), 1);
    const QStringList Linhas = Copia[0].split('\n');
    // One line for the page and one for each surviving item: 1 + 2 = 3.
    ASSERT_EQ(Linhas.size(), 3) << S(Copia[0]);
    // The page record itself must say 2 items although 4 were written. With a stale count, the
    // reader would go on past the last item.
    EXPECT_EQ(S(Linhas[0]), "grid 8x16, 2 items");
    EXPECT_TRUE(Linhas[1].endsWith("\"Antes\"")) << S(Linhas[1]);
    EXPECT_TRUE(Linhas[2].endsWith("\"Depois\"")) << S(Linhas[2]);
    // The copy opens without messages, since the damaged items are no longer in it.
    EXPECT_TRUE(L.Q.Erros.isEmpty()) << S(L.Q.Erros.join("\n"));
}

TEST_F(ExportNhzFixture, ExportNhzEdgeRuns) {
    // A report without pages: a valid .nhz holding none.
    {
        // Begin and Finish with no page between them give a report that is complete but empty.
        auto& W = P.Begin();
        (void)W;
        ASSERT_TRUE(P.Finish());
        const QString Arquivo = testutil::TempPath("vazio.nhz");
        ASSERT_TRUE(P.Export(nrwexNHZ, Arquivo));
        EXPECT_EQ(S(P.Preview().ArquivosGerados), S(Arquivo));
        TLeitor L;
        ASSERT_TRUE(L.Abrir(Arquivo));
        EXPECT_EQ(L.Q.Preview().PageCount(), 0);
        // Separar over no pages writes nothing.
        const QString Nada = testutil::TempPath("nada.nhz");
        // Files are made per group and no pages means no groups, so the run succeeds with an empty
        // list and no file.
        ASSERT_TRUE(P.Export(nrwexNHZ, Nada, true));
        EXPECT_EQ(S(P.Preview().ArquivosGerados), "");
        EXPECT_FALSE(QFile::exists(Nada));
    }
    // Without a file name nothing is saved nor listed.
    Relatorio({"A"});
    // Listed before the run and compared afterwards, so a file saved under an unexpected name is
    // noticed even when other .nhz files are already there.
    const QStringList Antes = QDir(qEnvironmentVariable("TMPDIR")).entryList({"*.nhz"});
    // The writer is created directly instead of through Export, so that its destination preview
    // can be examined before and after the run.
    auto W = P.Writer(nrwexNHZ, QString());
    ASSERT_NE(dynamic_cast<TnrwExportNHZ*>(W.get())->PreviewDest(), nullptr);
    EXPECT_TRUE(W->PrintReportTo());
    EXPECT_EQ(S(P.Preview().ArquivosGerados), "");
    EXPECT_EQ(QDir(qEnvironmentVariable("TMPDIR")).entryList({"*.nhz"}), Antes);
    // The copy's store is given up after each run.
    EXPECT_EQ(dynamic_cast<TnrwExportNHZ*>(W.get())->PreviewDest()->Store().pTempFile(), nullptr);
    EXPECT_TRUE(P.Erros.isEmpty()) << S(P.Erros.join("\n"));
}

}  // namespace
