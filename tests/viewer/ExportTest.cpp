// The export framework: the run and its hooks, the preview's exporting state, cancelling, the
// print-mode checks, one output per separator caption with safe names, the item walk and the
// preview's export entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <vector>

#include "core/nUtilMini/Modos.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Cursors.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nBarcode_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwExport.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPreview.h"

namespace {

// Turns a QString into UTF-8 text, so that a failed comparison prints the string readably in the
// gtest message.
std::string S(const QString& Value) {
    return Value.toStdString();
}

// A writer that records every hook it gets; with a file name each output group goes to its own
// file holding the page numbers written into it, one per line.
class TGravador : public TnrwExportBase {
public:
    static QString GetDesc() { return QStringLiteral("Gravador"); }
    static QString GetExt() { return QStringLiteral("rec"); }
    // Answers the class record of this very type. A writer derived from this one has to override
    // it again, or it would still answer TGravador's record and its own TipoExport would not be
    // reached through it.
    TnrwExportClass ExportClass() const override { return &TnrwExportClassOf<TGravador>; }

    // Called with each hook's entry in the log before it is logged; may raise.
    std::function<void(const QString& Entrada)> AoGancho;
    // Entries in the order the hooks got through. An entry for which AoGancho raises is missing
    // here, because Grava appends only after the callback has returned.
    QStringList Log;
    // Lines per page for DropHeaderFooterLines: what is left of "0".."N-1", per page.
    Integer LinhasPorPagina = 0;
    // One element per finished page, with the surviving line numbers joined by commas, such as
    // "0,1". Filled only while LinhasPorPagina is above zero.
    QStringList Sobras;

    void StartExport() override { Grava(QStringLiteral("StartExport")); }
    void AfterItem() override { Grava(QStringLiteral("AfterItem")); }
    void StartDocument() override {
        // Logged before the destination is opened, so a callback that raises on this entry leaves
        // no file behind from this hook.
        Grava(QStringLiteral("StartDocument"));
        if (FileName().isEmpty()) {
            OpenDestination();  // a memory stream
        } else {
            OpenAndListOutput();
        }
    }
    void StartPage() override { Grava(QStringLiteral("StartPage %1").arg(PageNumber())); }
    // Does its work before logging: first the line-dropping probe, then the page number into the
    // output. A callback on "FinishPage" therefore runs when the page has been written.
    void FinishPage() override {
        if (LinhasPorPagina > 0) {
            TStringList Linhas;
            for (Integer K = 0; K < LinhasPorPagina; ++K) {
                Linhas.Add(QString::number(K));
            }
            // The list is trimmed in place by the base class, using its current page and the
            // header and footer counts set on the writer. The numbers still in it tell which lines
            // were taken from the top and which from the bottom.
            DropHeaderFooterLines(Linhas);
            QStringList Resto;
            for (Integer K = 0; K < Linhas.Count(); ++K) {
                Resto << Linhas.Strings(K);
            }
            Sobras << Resto.join(QLatin1Char(','));
        }
        // Without a destination there is nothing to write to, and the page is only logged.
        if (TStream* St = Stream()) {
            // Two bytes for a page number of one digit: pages 1 and 2 leave "1\n2\n" in the
            // destination, so the content shows which pages went into which output.
            const QByteArray Linha = QByteArray::number(PageNumber()) + "\n";
            St->WriteBuffer(Linha.constData(), Linha.size());
        }
        Grava(QStringLiteral("FinishPage"));
    }
    // The base class finishes first, then the destination is closed and the entry logged last. A
    // callback that raises on "FinishDocument" thus finds the output already closed.
    void FinishDocument() override {
        TnrwExportBase::FinishDocument();
        CloseDestination();
        Grava(QStringLiteral("FinishDocument"));
    }
    // Logs name, size, style bits and colour, the colour as six hexadecimal digits padded with
    // zeros: 0x0000FF becomes "0000ff".
    void FontChanged() override {
        const TFont* F = FontAtual.get();
        Grava(QStringLiteral("Font %1 %2 %3 %4")
                  .arg(F->Name())
                  .arg(F->Size())
                  .arg(Styles())
                  .arg(F->Color(), 6, 16, QLatin1Char('0')));
    }
    void WriteText(const QString& Text, const TRect& Rect) override {
        Grava(QStringLiteral("Text %1 %2,%3,%4,%5")
                  .arg(Text)
                  .arg(Rect.Left)
                  .arg(Rect.Top)
                  .arg(Rect.Right)
                  .arg(Rect.Bottom));
    }
    // Logs the picture's own size beside the target rectangle, because the two can differ: a 30x20
    // bitmap may be placed in a rectangle of 96x48.
    void WriteImage(const TRect& Rect) override {
        Grava(QStringLiteral("Image %1x%2 %3,%4,%5,%6")
                  .arg(Picture().Width())
                  .arg(Picture().Height())
                  .arg(Rect.Left)
                  .arg(Rect.Top)
                  .arg(Rect.Right)
                  .arg(Rect.Bottom));
    }
    // The two colours and the pen style are left unnamed and unlogged; tests can check only the
    // shape type, the rectangle and the pen width.
    void WriteShape(const TRect& Rect, QChar ShapeType, TColor, TColor, TPenStyle,
                    Integer PenWidth) override {
        Grava(QStringLiteral("Shape %1 %2,%3,%4,%5 %6")
                  .arg(ShapeType)
                  .arg(Rect.Left)
                  .arg(Rect.Top)
                  .arg(Rect.Right)
                  .arg(Rect.Bottom)
                  .arg(PenWidth));
    }
    void WriteRichText(const TnrwItemRecord&) override { Grava(QStringLiteral("RichText")); }

    // Opens the base class's collected rich text sources to the tests. The element at K holds the
    // source with index K + 1.
    const std::vector<QString>& Fontes() const { return FTextRich; }

private:
    void Grava(const QString& Entrada) {
        // The callback comes before the append, so that it can stop a hook by raising and can look
        // at the preview while the hook is still running.
        if (AoGancho) {
            AoGancho(Entrada);
        }
        Log << Entrada;
    }
};

// The same writer of the graphic kind.
class TGravadorGrafico : public TGravador {
public:
    // Hides the kind inherited from the base class. The print-mode check compares it with the
    // print mode in the report's header; the hooks stay those of TGravador.
    static TnrwTipoImpressao TipoExport() { return nrwtiGrafico; }
    TnrwExportClass ExportClass() const override { return &TnrwExportClassOf<TGravadorGrafico>; }
};

// The same writer of the text kind.
class TGravadorTexto : public TGravador {
public:
    static TnrwTipoImpressao TipoExport() { return nrwtiTexto; }
    TnrwExportClass ExportClass() const override { return &TnrwExportClassOf<TGravadorTexto>; }
};

// A report of N pages with one label "Pagina n" each; Captions gives page n the caption item
// Captions[n - 1] ("" for none).
class ExportFixture : public testutil::TScriptedFixture {
protected:
    testutil::TExportPreview P;

    // Can be called repeatedly in one test, each call writing a new report into the same preview.
    // The ASSERT inside leaves only this helper when it fails; the calling test carries on.
    void Paginas(Integer N, const QStringList& Captions = {},
                 const testutil::TReportHeader& H = testutil::LetterHeader()) {
        auto& W = P.Begin();
        for (Integer K = 1; K <= N; ++K) {
            W.StartPage();
            // Pages count from 1 and Captions from 0. A list shorter than N, or an empty string in
            // it, leaves the page without a caption item.
            if (K - 1 < Captions.size() && !Captions[K - 1].isEmpty()) {
                // Written ahead of the label, so the caption is the first item of its page.
                W.Caption(Captions[K - 1], QString());
            }
            W.Label(QStringLiteral("Pagina %1").arg(K), 8, 16, 80, 32);
            W.EndPage();
        }
        ASSERT_TRUE(P.Finish(H));
    }

    template <class T = TGravador>
    std::unique_ptr<T> Gravador(const QString& Arquivo = QString(), bool Separar = false) {
        // With the defaults the writer has an empty file name and no separation, so StartDocument
        // opens a memory stream. The caller owns the writer, which must not be used after the
        // fixture's preview is gone.
        auto G = std::make_unique<T>();
        G->SetFileName(Arquivo);
        G->SetPreview(&P.Preview());
        G->SetSeparar(Separar);
        return G;
    }

    // The log's document and page hooks (Estrutura) or the rest: items and AfterItem (Itens).
    static QStringList Filtra(const QStringList& Log, bool Hooks) {
        QStringList R;
        for (const QString& E : Log) {
            // Comparing with the flag lets one loop serve both filters: "StartPage 1" gives true
            // and stays when Hooks is true, "AfterItem" gives false and stays when Hooks is false.
            if ((E.startsWith("Start") || E.startsWith("Finish")) == Hooks) {
                R << E;
            }
        }
        return R;
    }
    static QStringList Estrutura(const QStringList& Log) { return Filtra(Log, true); }
    static QStringList Itens(const QStringList& Log) { return Filtra(Log, false); }
};

// ---- The run -------------------------------------------------------------------------------------

TEST_F(ExportFixture, ExportRunCallsTheHooksInOrderWithAfterItemAfterEachItem) {
    auto& W = P.Begin();
    W.StartPage();
    // The style is a set of bits: 1 | 4 is logged as 5. The second page has no font item, and the
    // expected log has no second Font entry.
    W.Font("Arial", 12, 1 | 4, 0x0000FF);
    W.Label("Total", 8, 16, 48, 32);
    W.EndPage();
    W.StartPage();
    W.Label("Fim", 16, 32, 40, 48);
    W.EndPage();
    ASSERT_TRUE(P.Finish());

    auto G = Gravador();
    EXPECT_TRUE(G->PrintReportTo());
    // The font item gets its AfterItem just as the labels do, while the page and document hooks
    // get none.
    EXPECT_EQ(
        S(G->Log.join(" | ")),
        "StartExport | StartDocument | StartPage 1 | Font Arial 12 5 0000ff | AfterItem | "
        "Text Total 8,16,48,32 | AfterItem | FinishPage | StartPage 2 | Text Fim 16,32,40,48 | AfterItem | "
        "FinishPage | FinishDocument");
}

TEST_F(ExportFixture, ExportRunHookThatRaisesStillFinishesTheDocumentAndRestoresThePreview) {
    Paginas(3);
    TnrwPreview& Pv = P.Preview();
    // Zoom 50 and page 2 differ from what a run uses and from what a newly opened preview shows,
    // so the checks below cannot pass without a real restore.
    Pv.SetZoom(nrwZoom050);
    Pv.SetPageNumber(2);
    // The four points lie before the document is opened, between two pages, inside the item walk
    // and after the destination has been closed.
    for (const QString& Gancho :
         {QStringLiteral("StartExport"), QStringLiteral("StartPage 2"),
          QStringLiteral("Text Pagina 3 8,16,80,32"), QStringLiteral("FinishDocument")}) {
        auto G = Gravador();
        G->AoGancho = [Gancho](const QString& E) {
            // The whole entry is compared, so "StartPage 2" raises on the second page only and the
            // Text entry in the middle of page 3.
            if (E == Gancho) {
                throw EnpqError(QStringLiteral("falhou em ") + E);
            }
        };
        try {
            G->PrintReportTo();
            // Reached only if the run swallowed the exception; the test then fails but goes on
            // with the next hook.
            ADD_FAILURE() << "no exception for " << S(Gancho);
        } catch (const EnpqError& E) {
            EXPECT_EQ(S(testutil::MessageOf(E)), S("falhou em " + Gancho));
        }
        // When the callback raises on "FinishDocument", that entry never gets into the log. In the
        // other three cases it must be last, even for StartExport, which raises before a document
        // was started.
        if (Gancho != "FinishDocument") {
            EXPECT_EQ(G->Log.last(), "FinishDocument") << S(Gancho);
        }
        EXPECT_FALSE(Pv.IsPrinting) << S(Gancho);
        EXPECT_EQ(Pv.ZoomPercent(), 50) << S(Gancho);
        EXPECT_EQ(Pv.PageNumber(), 2) << S(Gancho);
        EXPECT_EQ(Pv.StatusMode(), nrwStatusNone) << S(Gancho);
        EXPECT_EQ(rtl::Screen().Cursor(), crDefault) << S(Gancho);
    }
    // Navigation works again.
    EXPECT_TRUE(Pv.PageNext());
    EXPECT_EQ(Pv.PageNumber(), 3);
}

TEST_F(ExportFixture, ExportRunPutsThePreviewInExportingStateAndBack) {
    Paginas(3);
    TnrwPreview& Pv = P.Preview();
    Pv.SetZoom(nrwZoom150);
    Pv.SetPageNumber(2);
    // A snapshot of the preview taken from inside a running export. It has to be copied there,
    // since the run puts all of this back before PrintReportTo returns.
    struct TVisto {
        Integer Zoom, Pagina, ZoomWidth;
        bool Printing, Next;
        QString Status;
        TnrwFrameStatus Modo;
        TCursor Cursor;
    };
    std::vector<TVisto> Vistos;
    auto G = Gravador();
    G->AoGancho = [&](const QString& E) {
        if (E.startsWith("StartPage")) {
            // Braced values are evaluated from left to right, so the page number is read before
            // PageNext is tried. The answer of PageNext is kept to show that navigation is refused
            // during the run.
            Vistos.push_back({Pv.ZoomPercent(), Pv.PageNumber(), Pv.ZoomWidth(), Pv.IsPrinting, Pv.PageNext(),
                              Pv.MsgLabel()->Caption(), Pv.StatusMode(), rtl::Screen().Cursor()});
        }
    };
    EXPECT_TRUE(G->PrintReportTo());
    // An ASSERT, because the loop below indexes three elements.
    ASSERT_EQ(Vistos.size(), 3u);
    for (Integer K = 0; K < 3; ++K) {
        const TVisto& V = Vistos[K];
        // The preview stood at 150, so 100 here shows that the run itself switches the zoom, and
        // the zoomed width then equals the plain pixel width.
        EXPECT_EQ(V.Zoom, 100) << K;
        EXPECT_EQ(V.ZoomWidth, Pv.PixelWidth()) << K;
        EXPECT_EQ(V.Pagina, K + 1) << K;
        EXPECT_TRUE(V.Printing) << K;
        EXPECT_FALSE(V.Next) << K;
        EXPECT_EQ(S(V.Status), S(QStringLiteral("Exportando Página %1...").arg(K + 1))) << K;
        EXPECT_EQ(V.Modo, nrwStatusPreview) << K;
        EXPECT_EQ(V.Cursor, crHourGlass) << K;
    }
    EXPECT_FALSE(Pv.IsPrinting);
    EXPECT_EQ(Pv.ZoomPercent(), 150);
    // The width is worked out again for the restored zoom: a page 818 pixels wide gives 1227 at
    // 150 percent.
    EXPECT_EQ(Pv.ZoomWidth(), nrwFrame::RoundEven(Pv.PixelWidth() * 1.5));
    // The run ended on page 3, so page 2 was really put back.
    EXPECT_EQ(Pv.PageNumber(), 2);
    EXPECT_EQ(Pv.StatusMode(), nrwStatusNone);
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
}

TEST_F(ExportFixture, ExportRunCancelStopsAfterThePageAndAnswersTrue) {
    Paginas(10);
    // Cancel() and the bare flag must have the same effect. Both rounds write the same file, so
    // the second also shows that the file is started anew and not appended to.
    for (const bool PeloBotao : {true, false}) {
        auto G = Gravador(testutil::TempPath("cancelado.rec"));
        G->AoGancho = [&](const QString& E) {
            // The cancel arrives while page 5 is beginning. That page is still written and
            // finished, and page 6 is never started.
            if (E == "StartPage 5") {
                if (PeloBotao) {
                    P.Preview().Cancel();  // the toolbar's button
                } else {
                    P.Preview().fCancel = true;
                }
            }
        };
        P.Preview().ArquivosGerados.clear();
        // A cancelled run answers true like a complete one; callers cannot tell the two apart by
        // the result.
        EXPECT_TRUE(G->PrintReportTo());
        EXPECT_EQ(G->Log.filter("StartPage").size(), 5) << PeloBotao;
        EXPECT_EQ(G->Log.last(), "FinishDocument") << PeloBotao;
        // Cancelling must not lead to a second closing of the document on top of the normal one.
        EXPECT_EQ(G->Log.filter("FinishDocument").size(), 1) << PeloBotao;
        EXPECT_EQ(testutil::ReadAll(testutil::TempPath("cancelado.rec")), "1\n2\n3\n4\n5\n") << PeloBotao;
        EXPECT_FALSE(P.Preview().IsPrinting);
    }
    // Both flags are cleared when the next run starts.
    auto G = Gravador();
    EXPECT_TRUE(G->PrintReportTo());
    EXPECT_EQ(G->Log.filter("StartPage").size(), 10);
}

TEST_F(ExportFixture, ExportRunWithoutPagesGivesOnlyTheDocumentHooks) {
    // Begin and Finish without a StartPage give a report that is open but has zero pages, which is
    // a different case from having no open store.
    P.Begin();
    ASSERT_TRUE(P.Finish());
    ASSERT_EQ(P.Preview().PageCount(), 0);
    for (const bool Separar : {false, true}) {
        auto G = Gravador(QString(), Separar);
        EXPECT_TRUE(G->PrintReportTo());
        // With separation an output is opened only when a page needs one, so StartDocument is
        // missing. FinishDocument is called in both cases, and a writer must cope with it when
        // nothing was opened.
        EXPECT_EQ(S(G->Log.join(" | ")),
                  Separar ? "StartExport | FinishDocument" : "StartExport | StartDocument | FinishDocument");
    }
}

TEST_F(ExportFixture, ExportRunWithoutAnOpenStoreAnswersFalseAndTouchesNothing) {
    // No Begin or Finish was called, so the preview has no report. The run gives up before
    // StartExport, hence the empty log.
    auto G = Gravador();
    EXPECT_FALSE(G->PrintReportTo());
    EXPECT_TRUE(G->Log.isEmpty());
    EXPECT_EQ(P.Preview().ZoomPercent(), 100);
    EXPECT_FALSE(P.Preview().IsPrinting);
    EXPECT_EQ(P.Preview().StatusMode(), nrwStatusNone);
}

TEST_F(ExportFixture, ExportRunWithoutFileNameLeavesAMemoryStreamForTheCaller) {
    Paginas(2);
    auto G = Gravador();
    EXPECT_TRUE(G->PrintReportTo());
    // Destino still answers the stream after the writer's FinishDocument has called
    // CloseDestination; this is how a caller without a file name gets the result.
    auto* M = dynamic_cast<TMemoryStream*>(G->Destino());
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Size(), 4);  // "1\n2\n"
}

// ---- Print mode of the report against the writer's kind ---------------------------------------

class ExportModeFixture : public ExportFixture {
protected:
    // The message form with Texto, answered with the button.
    void Mensagem(const QString& Texto, const QString& Botao) {
        // Has to be called before the run, because the form is opened and answered inside
        // PrintReportTo.
        testutil::ExpectMessage(Script, Texto, Botao);
    }
    // Opening words shared by the error and the question. Together with OuAltere it frames the
    // list of formats, the only part that differs before the closing sentence.
    static QString Inicio() {
        return QStringLiteral(
            "É necessário selecionar um tipo de exportação compatível com o tipo de relatório.\r\n\r\n");
    }
    static QString OuAltere() {
        return QStringLiteral(
            "\r\n\r\nOu altere nos parâmetros do relatório, o parâmetro \"Modo Impressão\" (Texto ou "
            "Gráfico) corretamente.");
    }  // The error of a text writer on a graphic report: every format but the text one.
    static QString ErroGrafico() {
        // The list names the formats allowed on a graphic report, so "Texto (simples)" is missing
        // here, while the question asked on a text report includes it.
        return Inicio() +
               "Selecione um tipo de exportação GRÁFICO (Rich Text (Abrir no Word), Html (Publicar na "
               "internet e abrir no excel), CSV (Somente os textos para abrir no excel), Jpeg (Uma foto "
               "de cada página), PDF, Pemtor separado, Rich Text Puro (Abrir no Word))" +
               OuAltere() + "\r\n\r\nExportação será CANCELADA!!";
    }
};

TEST_F(ExportModeFixture, ExportModeTextWriterOnAGraphicReportShowsTheErrorThenAbortsSilently) {
    Paginas(1, {}, testutil::LetterHeader(nrwtiGrafico));
    Mensagem(ErroGrafico(), "button0");
    const QString Arquivo = testutil::TempPath("grafico.txt");
    // The check runs before a destination is opened, which is why no file exists afterwards and
    // the preview is not left in its printing state.
    EXPECT_THROW(P.Export(nrwexTxt, Arquivo), EAbort);
    EXPECT_FALSE(QFile::exists(Arquivo));
    EXPECT_FALSE(P.Preview().IsPrinting);
}

TEST_F(ExportModeFixture, ExportModeGraphicWriterOnATextReportAsksAndNaoAborts) {
    Paginas(2, {}, testutil::LetterHeader(nrwtiTexto));
    // Unlike the error case this text ends in a question, and the answer decides: button1 raises
    // EAbort, button0 lets the export run over both pages.
    const QString Aviso =
        Inicio() +
        "Selecione um tipo de exportação (Rich Text (Abrir no Word), Html (Publicar na internet e "
        "abrir no excel), Texto (simples), CSV (Somente os textos para abrir no excel), Jpeg (Uma "
        "foto de cada página), PDF, Pemtor separado, Rich Text Puro (Abrir no Word))" +
        OuAltere() + "\r\n\r\nNeste caso não será perdido informação. Continuar assim mesmo?";
    Mensagem(Aviso, "button1");  // "Não"
    {
        auto G = Gravador<TGravadorGrafico>();
        EXPECT_THROW(G->PrintReportTo(), EAbort);
        // The question comes before StartExport, so a refusal leaves the log empty.
        EXPECT_TRUE(G->Log.isEmpty());
    }
    Mensagem(Aviso, "button0");  // "Sim"
    {
        auto G = Gravador<TGravadorGrafico>();
        EXPECT_TRUE(G->PrintReportTo());
        EXPECT_EQ(G->Log.filter("StartPage").size(), 2);
    }
}

TEST_F(ExportModeFixture, ExportModeCompatibleKindsGoOnWithoutAsking) {
    struct TCaso {
        TnrwTipoImpressao Relatorio;
        int Escritor;  // 0 independent, 1 text, 2 graphic
    };
    // An independent side goes with each kind on the other side, and equal kinds go together. No
    // answer is scripted, since none of these six pairs should open a form.
    for (const TCaso& C : std::vector<TCaso>{{nrwtiIndepende, 1},
                                             {nrwtiIndepende, 2},
                                             {nrwtiTexto, 0},
                                             {nrwtiTexto, 1},
                                             {nrwtiGrafico, 0},
                                             {nrwtiGrafico, 2}}) {
        Paginas(1, {}, testutil::LetterHeader(C.Relatorio));
        // The text and graphic writers are siblings, so their pointers have no common type for the
        // conditional operator; both are converted to the base pointer by hand.
        std::unique_ptr<TGravador> G = C.Escritor == 0 ? Gravador<TGravador>()
                                       : C.Escritor == 1
                                           ? std::unique_ptr<TGravador>(Gravador<TGravadorTexto>())
                                           : std::unique_ptr<TGravador>(Gravador<TGravadorGrafico>());
        EXPECT_TRUE(G->PrintReportTo()) << int(C.Relatorio) << " " << C.Escritor;
        EXPECT_EQ(G->Log.filter("StartPage").size(), 1) << int(C.Relatorio) << " " << C.Escritor;
    }
}

TEST_F(ExportModeFixture, ExportModeRefusedWithoutAScreenAnswersFalse) {
    Paginas(1, {}, testutil::LetterHeader(nrwtiGrafico));
    Mensagem(ErroGrafico(), "button0");
    // The same refusal that raises EAbort with a screen becomes a plain false in this mode.
    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudSemTela, true);
    auto G = Gravador<TGravadorTexto>();
    // Starts as true, so the check below can pass only if the run returned and answered false.
    bool Resultado = true;
    EXPECT_NO_THROW(Resultado = G->PrintReportTo());
    // Switched back straight after the run, or the following tests would run in the mode without a
    // screen. EXPECT_NO_THROW catches an exception, so this line is reached even if the run
    // raises.
    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudSemTela, false);
    EXPECT_FALSE(Resultado);
    EXPECT_TRUE(G->Log.isEmpty());
}

// ---- Separator captions ----------------------------------------------------------------------

TEST_F(ExportFixture, ExportSepararGivesOneOutputPerCaptionRun) {
    struct TCaso {
        // One caption per page, empty for a page without one. Arquivos and Conteudos run in
        // parallel: the K-th suffix names the output whose content is the K-th string of page
        // numbers.
        QStringList Captions;
        QStringList Arquivos;  // suffix of each output and the pages in it
        QStringList Conteudos;
    };
    const QString Pasta = testutil::TempPath("separar");
    ASSERT_TRUE(QDir().mkpath(Pasta));
    Integer N = 0;
    for (const TCaso& C : std::vector<TCaso>{
             {{"A", "A", "B"}, {"A", "B"}, {"1\n2\n", "3\n"}},
             // A caption that comes back gets a name of its own.
             {{"A", "B", "A"}, {"A", "B", "A_2"}, {"1\n", "2\n", "3\n"}},
             {{"A", "B", "A", "B", "A"},
              {"A", "B", "A_2", "B_2", "A_3"},
              {"1\n", "2\n", "3\n", "4\n", "5\n"}},
             // A page without a caption stays in its group; pages before the first caption go into
             // the file name itself.
             {{"", "A", "", "A", "B"}, {"", "A", "B"}, {"1\n", "2\n3\n4\n", "5\n"}},
             // Two captions that come to the same name.
             {{"a/b", "a_b"}, {"a_b", "a_b_2"}, {"1\n", "2\n"}},
         }) {
        Paginas(C.Captions.size(), C.Captions);
        // A number per case keeps the outputs apart in the shared folder. The count at the end of
        // the loop relies on it: with single digits, "relat1*" matches the files of case 1 only.
        const QString Base = QDir(Pasta).filePath(QStringLiteral("relat%1").arg(++N));
        // The extension given is ".final", yet the outputs end in ".rec": with separation the name
        // is rebuilt from the base, the caption and the writer's own extension, as in
        // "relat1A.rec".
        auto G = Gravador(Base + ".final", true);
        // Emptied by hand because the writer is run directly here; the list then holds the names
        // of this run only.
        P.Preview().ArquivosGerados.clear();
        EXPECT_TRUE(G->PrintReportTo());
        QStringList Esperados;
        for (qsizetype K = 0; K < C.Arquivos.size(); ++K) {
            const QString Nome = Base + C.Arquivos[K] + ".rec";
            Esperados << Nome;
            EXPECT_EQ(testutil::ReadAll(Nome), C.Conteudos[K].toUtf8())
                << S(C.Captions.join(",")) << " " << S(Nome);
        }
        // The names are listed in the order the outputs were opened, joined by the separator text.
        EXPECT_EQ(S(P.Preview().ArquivosGerados), S(Esperados.join("{__Separador__}")))
            << S(C.Captions.join(","));
        // Each output is a full document of its own. For the captions A, B, A that means three
        // starts and three finishes, as the grouping goes by run of pages and not by distinct
        // caption.
        EXPECT_EQ(G->Log.filter("StartDocument").size(), C.Arquivos.size());
        EXPECT_EQ(G->Log.filter("FinishDocument").size(), C.Arquivos.size());
        EXPECT_EQ(QDir(Pasta).entryList({QStringLiteral("relat%1*").arg(N)}, QDir::Files).size(),
                  C.Arquivos.size());
    }
}

TEST_F(ExportFixture, ExportSepararHostileCaptionsBecomeOneSafeNameInsideTheFolder) {
    struct TCaso {
        QString Caption;
        // Each forbidden character becomes one underscore and leading dots are dropped: "../x"
        // turns into ".._x" and then "_x". A caption of dots alone ends as "_", and device names
        // reserved on Windows get an underscore in front, even with an extension as in "LPT1.txt".
        QString Parte;  // what goes between the name and ".rec"
    };
    // Longer than the 100 characters that a caption may add to the file name, so it must come out
    // cut to 100.
    const QString Longo = QString(300, QLatin1Char('x'));
    const std::vector<TCaso> Casos{
        {"../x", "_x"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"a/b", "a_b"},
        {"a\\b", "a_b_2"},  // the same name as the caption before
        {"con", "_con"},
        {"LPT1.txt", "_LPT1.txt"},
        {QStringLiteral("a\x01\r\n\tb"), "a____b"},
        {"..", "_"},
        {".oculto", "oculto"},
        {"x<y>:\"|?*", "x_y______"},
        {Longo, QString(100, QLatin1Char('x'))},
        {QStringLiteral("Filial São Paulo"), QStringLiteral("Filial São Paulo")},
    };
    const QString Pasta = testutil::TempPath("hostil");
    ASSERT_TRUE(QDir().mkpath(Pasta));
    QStringList Captions;
    for (const TCaso& C : Casos) {
        Captions << C.Caption;
    }
    // One page per case: the caption of case K stands on page K + 1, and the file made for it must
    // hold just that number.
    Paginas(Captions.size(), Captions);
    const QString Base = QDir(Pasta).filePath("r");
    auto G = Gravador(Base + ".rec", true);
    P.Preview().ArquivosGerados.clear();
    EXPECT_TRUE(G->PrintReportTo());
    const QStringList Gerados = P.Preview().ArquivosGerados.split("{__Separador__}");
    // An ASSERT, because the loop below reads the list by the index of each case.
    ASSERT_EQ(Gerados.size(), qsizetype(Casos.size()));
    for (std::size_t K = 0; K < Casos.size(); ++K) {
        const QString& Nome = Gerados[qsizetype(K)];
        EXPECT_EQ(S(Nome), S(Base + Casos[K].Parte + ".rec")) << K;
        const QFileInfo Info(Nome);
        // The file has to lie directly in the folder: a slash in a caption must neither make a
        // subfolder nor climb out of it.
        EXPECT_EQ(S(Info.absolutePath()), S(QFileInfo(Pasta).absoluteFilePath())) << K;
        EXPECT_TRUE(Info.exists()) << K;
        EXPECT_EQ(testutil::ReadAll(Nome), QByteArray::number(qsizetype(K) + 1) + "\n") << K;
    }
    // Nothing was written outside the folder.
    EXPECT_EQ(QDir(Pasta).entryList(QDir::Files).size(), qsizetype(Casos.size()));
}

TEST_F(ExportFixture, ExportFileNameCompletoWithoutSepararIsTheFileName) {
    Paginas(1, {"A"});
    for (const QString& Nome : {QStringLiteral("/tmp/x/relat.rec"), QString()}) {
        auto G = Gravador(Nome, false);
        // The report does have a caption, but with separation off it plays no part, and the name
        // comes back unchanged, empty or not.
        EXPECT_EQ(S(G->FileNameCompleto()), S(Nome));
    }
    // Even with separation on, an empty name stays empty and no caption or extension is added.
    auto G = Gravador(QString(), true);
    EXPECT_EQ(S(G->FileNameCompleto()), "");
}

// ---- Header and footer lines -----------------------------------------------------------------

TEST_F(ExportFixture, ExportDropHeaderFooterLinesKeepsAtLeastOneLine) {
    struct TCaso {
        Integer Cabecalho, Rodape, Linhas;
        QStringList Sobras;  // pages 1, 2 and 3
    };
    // Three pages are the fewest that give a first, a middle and a last page.
    Paginas(3);
    for (const TCaso& C : std::vector<TCaso>{
             {3, 0, 2, {"0,1", "1", "1"}},
             {0, 2, 10, {"0,1,2,3,4,5,6,7", "0,1,2,3,4,5,6,7", "0,1,2,3,4,5,6,7,8,9"}},
             {1, 1, 3, {"0,1", "1", "1,2"}},
             {5, 5, 1, {"0", "0", "0"}},
             {2, 2, 3, {"0", "2", "2"}},
             {0, 0, 3, {"0,1,2", "0,1,2", "0,1,2"}},
             {-1, -4, 3, {"0,1,2", "0,1,2", "0,1,2"}},
         }) {
        auto G = Gravador();
        G->SetIgnorarCabecalho(C.Cabecalho);
        G->SetIgnorarRodape(C.Rodape);
        // Switches on the probe in FinishPage, which gives the base class this many numbered lines
        // for each page.
        G->LinhasPorPagina = C.Linhas;
        EXPECT_TRUE(G->PrintReportTo());
        EXPECT_EQ(S(G->Sobras.join(" | ")), S(C.Sobras.join(" | ")))
            << C.Cabecalho << " " << C.Rodape << " " << C.Linhas;
    }
}

// ---- The item walk ---------------------------------------------------------------------------

TEST_F(ExportFixture, ExportWalkWritesLabelsOnlyWithWidthAndHeight) {
    struct TCaso {
        SmallInt L, T, R, B;
        bool Escrito;
    };
    // Only a width or height of exactly zero keeps a label out. The last case runs from 48 to 8, a
    // width of minus 40, and is still written.
    const std::vector<TCaso> Casos{{8, 16, 48, 32, true},
                                   {40, 16, 40, 32, false},
                                   {8, 32, 48, 32, false},
                                   {40, 40, 40, 40, false},
                                   {48, 16, 8, 32, true}};
    auto& W = P.Begin();
    W.StartPage();
    for (std::size_t K = 0; K < Casos.size(); ++K) {
        W.Label(QStringLiteral("L%1").arg(K), Casos[K].L, Casos[K].T, Casos[K].R, Casos[K].B);
    }
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    auto G = Gravador();
    EXPECT_TRUE(G->PrintReportTo());
    for (std::size_t K = 0; K < Casos.size(); ++K) {
        // The anchor and the trailing space make the match exact: "^Text L1 " would not match an
        // entry for L10.
        EXPECT_EQ(G->Log.filter(QRegularExpression(QStringLiteral("^Text L%1 ").arg(K))).size(),
                  Casos[K].Escrito ? 1 : 0)
            << K;
    }
    // Every label, written or not, is followed by AfterItem.
    EXPECT_EQ(G->Log.filter("AfterItem").size(), qsizetype(Casos.size()));
}

TEST_F(ExportFixture, ExportWalkShapesPicturesAndScaling) {
    auto& W = P.Begin();
    W.StartPage();
    // The five shape types are logged with their letter. 'X' gives no Shape entry but still gets
    // its AfterItem, which is why two of them stand side by side in the expected log.
    for (const QChar Tipo : {u'R', u'C', u'H', u'V', u'L', u'X'}) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemShape);
        I.SetShapeType(Tipo);
        I.SetShapeLeft(120);
        I.SetShapeTop(240);
        I.SetShapeRight(360);
        I.SetShapeBottom(480);
        I.SetPenWidth(2);
        W.Item(I);
    }
    TBitmap Bmp;
    Bmp.SetSize(30, 20);
    Int64 Inicio = 0;
    Integer Tamanho = 0;
    // The picture's bytes go into the store first and the item carries only their start and
    // length, so this has to happen between Begin and Finish.
    ASSERT_TRUE(W.Store().SaveImage(Bmp, Inicio, Tamanho));
    TnrwItemRecord Img;
    Img.SetItemType(nrwItemImage);
    Img.SetImageLeft(0);
    Img.SetImageTop(0);
    Img.SetImageRight(120);
    Img.SetImageBottom(60);
    Img.SetImageStart(Inicio);
    Img.SetImageLength(Tamanho);
    W.Item(Img);
    W.Label("Texto", 120, 120, 240, 240);
    W.EndPage();
    testutil::TReportHeader H = testutil::LetterHeader();
    // Coordinates are multiplied by 96/120, that is 0.8: 120 becomes 96, 240 becomes 192, 360
    // becomes 288 and 480 becomes 384. The pen width stays 2, and the bitmap keeps its own 30x20
    // inside a rectangle of 96x48.
    H.PixelsPerInch = 120;  // generated at 120, shown at 96
    ASSERT_TRUE(P.Finish(H));
    // Reduction offsets of an earlier graphic print are not applied.
    P.Preview().Painter().FReduzWidth = 10;
    P.Preview().Painter().FReduzWidthPrint = 7;
    P.Preview().Painter().FReduzHeight = 10;
    P.Preview().Painter().FReduzHeightPrint = 5;

    auto G = Gravador();
    EXPECT_TRUE(G->PrintReportTo());
    const QStringList Vistos = Itens(G->Log);
    // Section frames ("L") are written while the painter draws on the screen; "X" is no shape.
    EXPECT_EQ(S(Vistos.join(" | ")),
              "Shape R 96,192,288,384 2 | AfterItem | Shape C 96,192,288,384 2 | AfterItem | "
              "Shape H 96,192,288,384 2 | AfterItem | Shape V 96,192,288,384 2 | AfterItem | "
              "Shape L 96,192,288,384 2 | AfterItem | AfterItem | Image 30x20 0,0,96,48 | AfterItem | "
              "Text Texto 96,96,192,192 | AfterItem");
    // The unknown shape type is passed over without an error being reported.
    EXPECT_TRUE(P.Erros.isEmpty()) << S(P.Erros.join("\n"));
}

TEST_F(ExportFixture, ExportWalkPictureThatFailsToLoadIsReportedAndLeftOut) {
    auto& W = P.Begin();
    W.StartPage();
    TnrwItemRecord Img;
    Img.SetItemType(nrwItemImage);
    Img.SetImageRight(100);
    Img.SetImageBottom(100);
    Img.SetImageStart(1'000'000);  // past the end of the payloads
    Img.SetImageLength(5000);
    W.Item(Img);
    W.Label("Depois", 8, 16, 48, 32);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    auto G = Gravador();
    QStringList Mostrados;
    G->AoGancho = [&](const QString& E) {
        if (E.startsWith("StartPage")) {
            // Drops the errors reported before this page's items are walked, so that only those of
            // the walk are counted.
            P.Erros.clear();
        } else if (E == "FinishPage") {
            // Copied before the run ends, since putting the preview back may draw the page again
            // and report the same picture once more.
            Mostrados = P.Erros;
        }
    };
    EXPECT_TRUE(G->PrintReportTo());
    // The failed picture has no AfterItem either; the single one belongs to the label behind it,
    // which is still written.
    EXPECT_EQ(S(G->Log.join(" | ")),
              "StartExport | StartDocument | StartPage 1 | Text Depois 8,16,48,32 | AfterItem | FinishPage | "
              "FinishDocument");
    EXPECT_EQ(Mostrados.size(), 1) << S(Mostrados.join("\n"));
}

TEST_F(ExportFixture, ExportWalkCollectsRichTextSourcesAndCertificates) {
    auto& W = P.Begin();
    W.StartPage();
    // Writes one piece of a rich text source. Indice is the number of the source, counted from 1,
    // and Ultima is 1 on the piece that completes it.
    auto Parte = [&W](const QString& Texto, SmallInt Indice, SmallInt Ultima) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemTextRichText);
        I.SetTextRichTextTextStart(W.Text(Texto));
        I.SetTextRichTextTextLength(Integer(Texto.size()));
        I.SetTextRichTextIndex(Indice);
        I.SetTextRichTextlast(Ultima);
        W.Item(I);
    };
    // Pieces with the same index are joined in the order they arrive until one is marked last:
    // "{\rtf1 um" and " dois}" make source 2. Source 1 comes later, so its slot stays empty until
    // then.
    Parte("{\\rtf1 um", 2, 0);
    Parte(" dois}", 2, 1);
    Parte("{\\rtf1 outro}", 2, 1);  // a source is never replaced
    Parte("{\\rtf1 primeiro}", 1, 1);
    Parte("perdido", 0, 1);  // no source index
    TnrwItemRecord C;
    C.SetItemType(nrwItemCertificateInfo);
    C.SetCertificateStart(W.Text("Empresa Ltda"));
    // The number of characters in "Empresa Ltda".
    C.SetCertificateLengt(12);
    W.Item(C);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    auto G = Gravador();
    EXPECT_TRUE(G->PrintReportTo());
    ASSERT_EQ(G->Fontes().size(), 2u);
    EXPECT_EQ(S(G->Fontes()[0]), "{\\rtf1 primeiro}");
    EXPECT_EQ(S(G->Fontes()[1]), "{\\rtf1 um dois}");
    EXPECT_EQ(S(G->Certificados()), "Empresa Ltda");
    // Five rich text pieces and one certificate. The pieces that are ignored count too.
    EXPECT_EQ(G->Log.filter("AfterItem").size(), 6);
}

// ---- The preview's entry ---------------------------------------------------------------------

TEST_F(ExportFixture, ExportEntryWithoutTheRightRaisesBeforeAnyDialog) {
    Paginas(1);
    P.Preview().FPodeExportar = false;
    try {
        // With no file name given this call would normally open the save dialog; the right is
        // checked first, so the script records no prompt.
        P.Preview().PrintReportTo(nrwexTxt, QString(), false, 0, 0, false);
        ADD_FAILURE() << "no exception";
    } catch (const EnpqError& E) {
        EXPECT_EQ(
            S(testutil::MessageOf(E)),
            "Você não possui direito de gerar este relatório para outros formatos.\r\nSolicite para que seja "
            "gerado o relatório já no formato desejado ou então para que na geração do mesmo seja gerado com "
            "permissão para poder gerar em outros formatos.");
    }
    EXPECT_TRUE(Script.Records().empty());
}

TEST_F(ExportFixture, ExportEntrySaveDialogCancelledAnswersFalse) {
    Paginas(1);
    P.Preview().SetTitulo("Balancete.Maio.2026");
    // An old value that a cancelled dialog must leave alone, so the list is not emptied before a
    // file has been chosen.
    P.Preview().ArquivosGerados = "antigo";
    Script.ExpectSaveFile("Exportar em Arquivo").Cancel();
    EXPECT_FALSE(P.Preview().PrintReportTo(nrwexTxt, QString(), false, 0, 0, false));
    const std::vector<TPromptRecord> R = Script.Records();
    ASSERT_EQ(R.size(), 1u);
    EXPECT_EQ(S(R[0].Caption), "Exportar em Arquivo");
    // The suggested name is the title with its dots turned into underscores; otherwise ".2026"
    // would be taken for the file's extension.
    EXPECT_EQ(S(R[0].Text), "Balancete_Maio_2026");
    EXPECT_EQ(S(R[0].Details), "Texto (simples) (*.txt)|*.txt|Todos arquivos (*.*)|*.*");
    EXPECT_EQ(S(P.Preview().ArquivosGerados), "antigo");
    EXPECT_TRUE(QDir(qEnvironmentVariable("TMPDIR")).entryList({"Balancete*"}).isEmpty());
}

TEST_F(ExportFixture, ExportEntryRefusesWhilePrintingAndEveryFormatIsBuilt) {
    // No report open: no file is asked for.
    EXPECT_FALSE(P.Preview().PrintReportTo(nrwexTxt, QString(), false, 0, 0, false));
    EXPECT_FALSE(P.Preview().PrintReportTo(nrwexPDF, QString(), false, 0, 0, false));
    Paginas(1);
    // Set by hand to imitate an export that is already running. Both calls must answer false
    // before they open a dialog.
    P.Preview().IsPrinting = true;
    EXPECT_FALSE(P.Preview().PrintReportTo(nrwexTxt, QString(), false, 0, 0, false));
    EXPECT_FALSE(P.Preview().PrintReportTo(nrwexPDF, QString(), false, 0, 0, false));
    P.Preview().IsPrinting = false;
    // Every row of the table makes its writer, of the row's own class.
    for (std::size_t K = 0; K < nrwExportClasses().size(); ++K) {
        const TnrwExportClass C = nrwExportClasses()[K];
        ASSERT_NE(C->Create, nullptr) << K;
        // Compares the record's address, so a writer that inherits ExportClass from another one
        // without overriding it would be noticed here.
        EXPECT_EQ(C->Create()->ExportClass(), C) << K;
    }
    // PDF through the entry: the save dialog offers the format, the file is a PDF and listed.
    const QString Pdf = testutil::TempPath("pdf_escolhido.pdf");
    // The answer has no extension; the dialog adds ".pdf" from its default, which gives the name
    // in Pdf.
    Script.ExpectSaveFile("Exportar em Arquivo").Answer(testutil::TempPath("pdf_escolhido"));
    EXPECT_TRUE(P.Preview().PrintReportTo(nrwexPDF, QString(), false, 0, 0, false));
    const std::vector<TPromptRecord> R = Script.Records();
    // A single record also shows that the four refused calls above opened no dialog.
    ASSERT_EQ(R.size(), 1u);
    EXPECT_EQ(S(R[0].Details), "PDF (*.pdf)|*.pdf|Todos arquivos (*.*)|*.*");
    EXPECT_EQ(S(P.Preview().ArquivosGerados), S(Pdf));
    EXPECT_TRUE(testutil::ReadAll(Pdf).startsWith("%PDF-"));
}

TEST_F(ExportFixture, ExportEntryAddsTheFormatsExtensionOnlyWhenThereIsNone) {
    Paginas(2);
    struct TCaso {
        QString Dado, Escrito;
    };
    const QString Pasta = testutil::TempPath("entrada");
    ASSERT_TRUE(QDir().mkpath(Pasta + "/sub.d"));
    // An existing extension is kept even if it is not the format's own. In "sub.d/relatorio" the
    // dot belongs to the folder, so the file still gets ".csv".
    for (const TCaso& C : std::vector<TCaso>{{"relatorio", "relatorio.csv"},
                                             {"relatorio.final", "relatorio.final"},
                                             {"sub.d/relatorio", "sub.d/relatorio.csv"}}) {
        const QString Dado = QDir(Pasta).filePath(C.Dado);
        EXPECT_TRUE(P.Preview().PrintReportTo(nrwexCSV, Dado, false, 0, 0, false)) << S(C.Dado);
        // Nothing empties the list between rounds, so this also shows that the preview's entry
        // starts it anew on each call, unlike a writer that is run directly.
        EXPECT_EQ(S(P.Preview().ArquivosGerados), S(QDir(Pasta).filePath(C.Escrito))) << S(C.Dado);
        EXPECT_TRUE(QFile::exists(QDir(Pasta).filePath(C.Escrito))) << S(C.Dado);
    }
    // Through the dialog: the name chosen is used (the dialog adds its default extension).
    Script.ExpectSaveFile("Exportar em Arquivo").Answer(QDir(Pasta).filePath("escolhido"));
    EXPECT_TRUE(P.Preview().PrintReportTo(nrwexCSV, QString(), false, 0, 0, false));
    EXPECT_TRUE(QFile::exists(QDir(Pasta).filePath("escolhido.csv")));
}

TEST_F(ExportFixture, ExportEntrySepararListsEveryGroup) {
    Paginas(3, {"A", "A", "B"});
    const QString Pasta = testutil::TempPath("entradasep");
    ASSERT_TRUE(QDir().mkpath(Pasta));
    EXPECT_TRUE(P.Preview().PrintReportTo(nrwexCSV, QDir(Pasta).filePath("r.csv"), true, 0, 0, false));
    // The caption goes between the base name and the extension: "r.csv" gives "rA.csv" for pages 1
    // and 2 and "rB.csv" for page 3.
    EXPECT_EQ(S(P.Preview().ArquivosGerados),
              S(QDir(Pasta).filePath("rA.csv") + "{__Separador__}" + QDir(Pasta).filePath("rB.csv")));
}

}  // namespace

namespace {

TEST_F(ExportFixture, ExportWalkBarcodesAndChartsBecomePicturesOfTheirRectangle) {
    auto& W = P.Begin();
    W.StartPage();
    // Writes an item whose rectangle starts at 10,20; only the right and bottom edges vary. A
    // right edge of 210 and a bottom of 70 give a picture of 200x50, and a right edge of 10 gives
    // no width at all.
    auto Renderer = [&W](TnrwItemType Tipo, Int64 Inicio, Integer Tamanho, SmallInt R, SmallInt B) {
        TnrwItemRecord I;
        I.SetItemType(Tipo);
        I.SetImageLeft(10);
        I.SetImageTop(20);
        I.SetImageRight(R);
        I.SetImageBottom(B);
        I.SetImageStart(Inicio);
        I.SetImageLength(Tamanho);
        W.Item(I);
    };
    TnBarcode Barcode;
    Barcode.Bar_Caption = QStringLiteral("789123456789");
    Int64 Inicio = 0;
    Integer Tamanho = 0;
    ASSERT_TRUE(W.Store().SaveBarCode(Barcode, Inicio, Tamanho));
    Renderer(nrwItemBarcode, Inicio, Tamanho, 210, 70);
    Renderer(nrwItemBarcode, Inicio, Tamanho, 10, 70);  // no width: nothing to draw
    TnrwDBChart Chart;
    Chart.Title = QStringLiteral("Vendas");
    // Overwrites the start and length of the barcode, so the barcode items have to be written
    // before this call.
    ASSERT_TRUE(W.Store().SaveGrafico(Chart, Inicio, Tamanho));
    Renderer(nrwItemGrafico, Inicio, Tamanho, 310, 220);
    Renderer(nrwItemGrafico, 1'000'000, 100, 310, 220);  // fails to load: skipped
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    auto G = Gravador();
    EXPECT_TRUE(G->PrintReportTo());
    const QStringList Vistos = Itens(G->Log);
    // The drawn pictures have exactly the size of their rectangles. The barcode without width
    // leaves only an AfterItem, while the chart that fails to load leaves no entry at all.
    EXPECT_EQ(S(Vistos.join(" | ")),
              "Image 200x50 10,20,210,70 | AfterItem | AfterItem | Image 300x200 10,20,310,220 | AfterItem");
}

TEST_F(ExportFixture, ExportWalkFontItemsTakeTheConversionFontOfTheReport) {
    TnrwFontsMan& Fontes = P.Preview().Fonts();
    TFont Arial;
    Arial.SetName(QStringLiteral("Arial"));
    Arial.SetSize(12);
    // The list has to hold the font and its conversion before the run. The pair is matched by name
    // and size, so Arial 12 is replaced and Arial 9 is not.
    const Integer Indice = Fontes.AddFont(&Arial);
    Fontes.CopyToConv(Indice)->SetName(QStringLiteral("Liberation Sans"));
    auto& W = P.Begin();
    W.StartPage();
    W.Font("Arial", 12, 2 | 8, 0x00FF00);  // converted
    W.Font("", 9, 0x10 | 1);               // same name, another size; high bits ignored
    W.Font("Verdana", 12, 0, 0x123456);    // not in the list
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    auto G = Gravador();
    EXPECT_TRUE(G->PrintReportTo());
    // Only the name comes from the conversion font; the style 2 | 8 = 10 and the colour are the
    // item's own. The empty name in the second item stands for the original "Arial", not the
    // converted name, and its style 0x10 | 1 is cut to 1.
    EXPECT_EQ(S(G->Log.filter("Font").join(" | ")),
              "Font Liberation Sans 12 10 00ff00 | Font Arial 9 1 000000 | Font Verdana 12 0 123456");
}

}  // namespace
