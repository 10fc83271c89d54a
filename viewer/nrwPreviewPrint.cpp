// Printing of the preview: the print dialog phase and the job, graphic (the page painter on the
// printer's canvas) or text (raw fixed-pitch pages with escape sequences).
#include <algorithm>
#include <exception>
#include <memory>

#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/IniFile.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Cursors.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwPrnDlg.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwScapes.h"
#include "viewer/nrwTextRender.h"

namespace {

// Name of the ini value that holds the printer chosen for a report. Its section is the report's
// name, so reports with different names remember different printers.
const QString ChaveImpressora = QStringLiteral("Impressora");

QString ErroModo() {
    return QStringLiteral(
        "É necessário selecionar uma impresora compatível com o tipo de relatório.\r\n\r\n");
}

QString OuAltere() {
    return QStringLiteral(
        "Ou altere nos parâmetros do relatório, o parâmetro \"Modo Impressão\" (Texto ou Gráfico) "
        "corretamente.");
}

QString DicaModo(TnrwTipoImpressao Modo) {
    switch (Modo) {
        case nrwtiTexto:
            return QStringLiteral("Selecione uma impressora TEXTO (Matricial)");
        case nrwtiGrafico:
            return QStringLiteral("Selecione uma impressora GRÁFICA (Laser ou Jato de Tinta)");
        default:
            return QString();
    }
}

// The stored byte is checked before the cast: a value above nrwtiGrafico counts as nrwtiIndepende,
// which puts no demand on the kind of printer.
TnrwTipoImpressao ModoDoRelatorio(Byte Valor) {
    return Valor <= nrwtiGrafico ? static_cast<TnrwTipoImpressao>(Valor) : nrwtiIndepende;
}

}  // namespace

void TnrwPreview::TPrintDialogDeleter::operator()(TnrwPrinterSetup* Dialog) const {
    delete Dialog;
}

// Creates the dialog on the first call and hands out the same one afterwards, so the values of its
// controls last from one print to the next. PrintReport uses it for the copy count even when no
// dialog is shown.
TnrwPrinterSetup& TnrwPreview::PrintDialog() {
    if (!dlgPrint) {
        dlgPrint.reset(new TnrwPrinterSetup());
        dlgPrint->OnSaveScapes = [this](TObject* Lista) {
            DoSaveScapes(dynamic_cast<TnrwScapesList*>(Lista));
        };
    }
    return *dlgPrint;
}

// Fills the dialog, shows it until the chosen printer suits the report, then takes the choices
// over into the preview. Returns false on cancel, and First and Last are then left as they came.
// The order of the filling matters: LoadDefs runs after the preview's own values have been
// entered, so what is stored for the printer wins and the preview's values remain only where
// nothing is stored.
bool TnrwPreview::RunPrintDialog(Integer& First, Integer& Last) {
    TnrwPrinterSetup& Dlg = PrintDialog();
    TPrinter& P = rtl::Printer();
    const QString Secao = ReportName();
    {
        const std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniPrograma();
        const QString Nome = Ini->ReadString(Secao, ChaveImpressora, QString());
        // A stored printer that is no longer installed gives -1, and the current printer stays
        // selected.
        const Integer I = Nome.isEmpty() ? -1 : static_cast<Integer>(P.Printers().indexOf(Nome));
        if (I >= 0) {
            P.SetPrinterIndex(I);
        }
    }
    Dlg.AtualizarComboBox();
    Dlg.CarregarInformacoes();
    Dlg.SetMinPage(1);
    Dlg.SetMaxPage(fPageCount);
    Dlg.SetFromPage(1);
    Dlg.SetToPage(fPageCount);
    // Set after the page numbers, because a change of the page boxes can run EditPageChange, which
    // ticks the page range option.
    Dlg.SetPrintRange(prAllPages);

    DoLoadScapes(FScapesList.get());
    // An empty list, whether nothing was loaded or no handler is set, gets the default sets, which
    // are handed on for saving at once.
    if (FScapesList->Count() == 0) {
        FScapesList->InitDefault();
        DoSaveScapes(FScapesList.get());
    }
    Dlg.LoadScapes(FScapesList.get());
    Dlg.LoadFromFonts(fFonts.get());

    TnrwPagePainter& Pt = Painter();
    Dlg.cbConvertToOEM->SetChecked(FOEMConvert);
    Dlg.cbIgnoreFontStyles->SetChecked(fIgnoreStyles);
    Dlg.cbExcluiAcentos->SetChecked(fExcluiAcentos);
    Dlg.edtAltura->SetText(QString::number(Pt.FReduzHeight));
    Dlg.edtLargura->SetText(QString::number(Pt.FReduzWidth));
    Dlg.cboxTipoLargura->SetItemIndex(Pt.FReduzWidthTipo);
    Dlg.cboxTipoAltura->SetItemIndex(Pt.FReduzHeightTipo);
    const TnrwTipoImpressao Modo = ModoDoRelatorio(FStore->fLayoutTechnologyIsChar);
    Dlg.fLayoutTechnologyIsChar = Modo;
    Dlg.LabelTipoImpressora->SetCaption(DicaModo(Modo));
    Dlg.LoadDefs();

    for (;;) {
        if (Dlg.ShowModal() != mrOk) {
            return false;
        }
        // DecidePrintIsChar reads FScapesIndex, so the index has to be taken from the dialog
        // first.
        FScapesIndex = Dlg.ScapesIndex();
        DecidePrintIsChar();
        // A report without a preference accepts either printer; otherwise the wish and the
        // decision must agree. With nrwtiGrafico and a text printer, for example, false == true
        // fails and the dialog comes up again after the message.
        if (Modo == nrwtiIndepende || (Modo == nrwtiTexto) == fPrintIsChar) {
            break;
        }
        const QString Dica = Dlg.LabelTipoImpressora->Caption();
        if (Modo == nrwtiTexto) {
            // The report wants a text printer; the user may go on graphically.
            const Integer Resposta = nDialogs::nMessageDlg(
                ErroModo() + Dica + QStringLiteral("\r\n\r\n") + OuAltere() + QStringLiteral("\r\n\r\n") +
                    QStringLiteral("Neste caso não será perdido informação. Continuar assim mesmo?"),
                mtWarning, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0);
            if (Resposta == 0) {
                break;
            }
        } else {
            npqUtil::ShowMessageDlg(ErroModo() + Dica + QStringLiteral("\r\n\r\n") + OuAltere(), mtError,
                                    TMsgDlgButtons{mbOK});
        }
    }

    Dlg.SaveToFonts(fFonts.get());
    FOEMConvert = Dlg.ConvertToOEM();
    fIgnoreStyles = Dlg.IgnoreFontStyles();
    fExcluiAcentos = Dlg.ExcluiAcentos();
    Pt.FReduzHeight = Dlg.ReduzirAltura();
    Pt.FReduzWidth = Dlg.ReduzirLargura();
    Pt.FReduzWidthTipo = Dlg.ReduzirLarguraTipo();
    Pt.FReduzHeightTipo = Dlg.ReduzirAlturaTipo();
    Dlg.SaveDefs();

    const Integer Atual = P.PrinterIndex();
    const QStringList Nomes = P.Printers();
    // The name is stored, not the index, since the printer is looked up by name above and
    // positions shift when printers are added or removed.
    if (Atual >= 0 && Atual < Nomes.size()) {
        const std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->WriteString(Secao, ChaveImpressora, Nomes.at(Atual));
        nUtilArquivo::GravarIni(*Ini);
    }
    switch (Dlg.PrintRange()) {
        case prSelection:
            First = Last = fPageNumber;
            break;
        case prPageNums:
            First = Dlg.FromPage();
            Last = Dlg.ToPage();
            break;
        default:
            First = 1;
            Last = fPageCount;
            break;
    }
    return true;
}

// Runs a whole print job: the optional dialog, the set-up, the pages of each copy, then a clean-up
// shared by success, cancelling and failure. Returns false only if no job was begun; a cancelled
// job returns true, and an error inside the job is raised again at the end.
bool TnrwPreview::PrintReport(bool bShowDialog, Integer iFirstPage, Integer iLastPage) {
    Cancelar = false;
    TPrinter& P = rtl::Printer();
    // FPrintJob bars a second job started from a handler while ProcessMessages runs in the page
    // loop.
    if (P.Printing() || FPrintJob || FStore->pTempFile() == nullptr || Busy()) {
        return false;
    }
    Integer First = iFirstPage;
    Integer Last = iLastPage;
    if (bShowDialog && !RunPrintDialog(First, Last)) {
        return false;
    }
    TnrwPrinterSetup& Dlg = PrintDialog();

    RefreshPage();
    // The limits from the caller or the dialog are fitted to the report. With 12 pages, 0 and 0
    // become 1 to 12, and 3 to 40 becomes 3 to 12.
    if (First < 1) {
        First = 1;
    }
    if (Last < 1 || Last > fPageCount) {
        Last = fPageCount;
    }

    // Job set-up. Copies repeat the range; the device is never asked for copies.
    P.SetOrientation(FStore->fPaperOrientation != 0 ? poLandscape : poPortrait);
    if (Dlg.Copies() < 1) {
        Dlg.SetCopies(1);
    }
    const Integer Copias = Dlg.Copies();
    // The count is reset in the dialog, which outlives this job, so the next print starts from one
    // copy.
    Dlg.SetCopies(1);
    const QString Dispositivo = P.DeviceName();
    const QString Porta = P.Port();
    const bool Texto = fPrintIsChar;

    TnrwPagePainter& Pt = Painter();
    Pt.FOEMConvert = FOEMConvert;
    Pt.fIgnoreStyles = fIgnoreStyles;
    Pt.fExcluiAcentos = fExcluiAcentos;
    SyncGeometry();
    // The loop below moves fPageNumber through the printed pages; the page on show is put back
    // after the job.
    const Integer PaginaSalva = fPageNumber;

    std::unique_ptr<TRawPrinterJob> Job;
    std::unique_ptr<TnrwTextRender> Render;
    bool Cancelado = false;
    fCancel = false;
    FPrintJob = true;
    std::exception_ptr Erro;
    {
        const TCursorGuard Ampulheta(crHourGlass);
        SetStatusMode(nrwStatusPreview);
        try {
            if (!Texto) {
                P.SetTitle(Titulo());
                P.BeginDoc();
            }
            // The job's canvas (a graphic job's page, else the measuring one) starts in Courier
            // New 10, and so does the font manager's backup.
            TCanvas* C = P.Canvas();
            C->Font()->SetName(QStringLiteral("Courier New"));
            C->Font()->SetSize(10);
            fFonts->FontBackup()->Assign(C->Font());
            if (Texto) {
                npqUtil::SelectEscapeSet(*fScapStr, *FScapesList, FScapesIndex, P.PrinterIndex());
                Job = std::make_unique<TRawPrinterJob>(Dispositivo);
                Job->Start(Titulo());
                Job->StartPage();
                if (!fScapStr->Scapes(nrwscInicioPagina).isEmpty()) {
                    // toLatin1 turns each character up to U+00FF into the byte of the same value,
                    // so control codes such as ESC go out unchanged.
                    Job->Write(fScapStr->Scapes(nrwscInicioPagina).toLatin1());
                }
                Render = std::make_unique<TnrwTextRender>(*FStore, *fFonts, *fScapStr);
                Render->fExcluiAcentos = fExcluiAcentos;
                Render->FOEMConvert = FOEMConvert;
                Render->fIgnoreStyles = fIgnoreStyles;
                Render->fPixelHeight = fPixelHeight;
                Render->ScreenPixelsPerInch = Pt.ScreenPixelsPerInch;
                Render->BeginJob();
            } else {
                Pt.UsePrinterCanvas(C, P.PageWidth(), P.PageHeight(), P.DeviceCaps(LOGPIXELSY));
            }
            bool Primeira = true;
            for (Integer Copia = 1; Copia <= Copias && !Cancelado; ++Copia) {
                for (Integer Pg = First; Pg <= Last; ++Pg) {
                    fPageNumber = Pg;
                    // The percentage is measured against the whole report, not the range: page 3
                    // of 8 gives 37.5, which rounds to 38. A second copy starts again from the
                    // first page's figure.
                    UpdateStatus(QStringLiteral("Imprimindo Página %1").arg(Pg), 0, 0,
                                 nrwFrame::RoundEven(static_cast<double>(Pg) / fPageCount * 100));
                    // Every page, and so every copy, on a printer page of its own.
                    if (!Primeira) {
                        // The first page was opened with the job, so a break comes only before
                        // later ones: two copies of three pages make five breaks and six printer
                        // pages.
                        if (Texto) {
                            Job->EndPage();
                            Job->StartPage();
                        } else {
                            P.NewPage();
                        }
                    }
                    Primeira = false;
                    if (Texto) {
                        Render->PrintPageText(Pg, *Job);
                    } else {
                        Pt.Geometry.PageNumber = Pg;
                        Pt.PaintPage();
                    }
                    if (FOnPrintPage) {
                        FOnPrintPage(Copia, Pg);
                    }
                    // The toolbar's cancel button gets its chance here.
                    rtl::Application().ProcessMessages();
                    // fCancel is looked at after each page, so a page once begun is completed. The
                    // break leaves only the page loop; Cancelado ends the loop over the copies.
                    if (fCancel) {
                        Cancelado = true;
                        break;
                    }
                }
            }
            if (Cancelado) {
                UpdateStatus(QStringLiteral("Cancelando Documento"), 0, 0, 0);
                if (Texto) {
                    Job->Abort();
                } else {
                    P.Abort();
                }
            } else {
                UpdateStatus(QStringLiteral("Finalizado documento"), 0, 0, 100);
                if (!Texto) {
                    P.EndDoc();
                }
            }
            if (Texto) {
                // After an abort the job takes no more bytes and ends nothing.
                if (!fScapStr->Scapes(nrwscFimPagina).isEmpty()) {
                    Job->Write(fScapStr->Scapes(nrwscFimPagina).toLatin1());
                }
                Job->End();
            }
        } catch (...) {
            // The error is held instead of leaving at once, so that the canvas, the page number
            // and the status are restored first.
            Erro = std::current_exception();
            // Nothing of a failed job is left running; the first error is the one raised.
            try {
                if (Job && Job->Started()) {
                    Job->Abort();
                }
            } catch (...) {
            }
            try {
                if (P.Printing()) {
                    P.Abort();
                }
            } catch (...) {
            }
        }
        // The handler sees the raw job before it is destroyed, after an abort or a failure too.
        if (Job && FOnRawJobDone) {
            FOnRawJobDone(*Job);
        }
        Job.reset();
        Render.reset();
        FPrintJob = false;
        Pt.UseScreenCanvas();
        fPageNumber = PaginaSalva;
        Pt.Geometry.PageNumber = PaginaSalva;
        SetStatusMode(nrwStatusNone);
    }
    if (Erro) {
        std::rethrow_exception(Erro);
    }
    // Completed and cancelled jobs both get here; a failed one has left through the rethrow.
    FireAfterPrint(Dispositivo, Porta, Texto, Copias, First, Last);
    return true;
}
