// The run of a report: parameters and data (the selections' datasets or the data model's
// cursor), captions compiled, the print mode, one or two passes over the records printing
// sections page by page into the preview's store.
#include <QScopeGuard>

#include "data/connection/nDMConexao_U.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/Application.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqRepVar.h"
#include "report/nrwClass.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwFrame.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwView.h"

namespace {

void ErrorBox(const QString& Message) {
    npqUtil::ShowMessageDlg(Message, mtError, TMsgDlgButtons{mbOK});
}

}  // namespace

bool TnrwReport::Execute(const QString& sFileName) {
    IsPageEnd = false;
    rPage.SetPageType(nrwPagePage);
    rPage.SetGridX(GridX);
    rPage.SetGridY(GridY);
    rPage.SetNumberOfObjects(0);
    if (!IgnorarInicio) {
        MsgLimparListaMensagem();
    }
    if (Preview() == nullptr) {
        ErrorBox(QStringLiteral("Erro: A propriedade de TnrwReport.Preview deve ser nomeada para executar um relatório."));
        return false;
    }
    if (!DllName().isEmpty() && ReportEvents() == nullptr && !ReportLibraryFound()) {
        throw EnpqError(QStringLiteral("Dll not found: ") + DllName());
    }
    TnrwPreview* P = Preview();
    P->ClearLocateCache();
    P->IsPageChange = true;
    SortObjects();
    const bool DllMode = !DllName().isEmpty();
    if (!IgnorarInicio && P->Toolbar() != nullptr) {
        P->Toolbar()->labPage->SetCaption(QStringLiteral("Pronto"));
        P->Toolbar()->SetTools(true);
    }
    // The end steps, whatever happens from here on.
    const auto End = qScopeGuard([this] {
        if (!IgnorarFinal && Preview() != nullptr && Preview()->Toolbar() != nullptr) {
            Preview()->Toolbar()->SetTools(false);
        }
        if (nDMConexao_U::nDMConexao != nullptr) {
            nDMConexao_U::nDMConexao->ForceCommitStartTransactionPorTempo(1);
        }
    });
    if (!DllMode && UseTable() == nrwOnlyDLL) {
        return false;
    }
    if (TnpqModel* Model = DataModel()) {
        if (TnpqRepVar* Vars = Model->RepVar()) {
            if (!IgnorarInicio) {
                Vars->Reset();
            }
            const Integer Index = Vars->VariableIndex(QStringLiteral("repInstancia"));
            if (Index >= 0) {
                Vars->VariableText(Index, false, {QString::number(Handle())});
            }
        }
    }
    if (!IgnorarInicio) {
        P->Fonts().Clear();
        P->ClearCanvas();
        P->PageBox()->Repaint();
    }
    if (UseTable() == nrwCursor) {
        if (DataModel() == nullptr) {
            ErrorBox(QStringLiteral("Erro: A propriedade de DataModel de %1 não foi atribuída").arg(Name()));
            return false;
        }
        if (!CompileParams(false)) {
            return false;
        }
        TnpqModel& Model = *DataModel();
        if (Model.TabActive()) {
            Model.TabRefresh();
        } else {
            Model.SetTabActive(true);
        }
    } else if (UseTable() == nrwOnlyDLL) {
        if (!CompileParams(true)) {
            return false;
        }
    } else if (!TnpqPowerQuery::Execute(sFileName)) {
        return false;
    }
    if (Labels()->Active) {
        return RunLabels();
    }
    fHasMemoField = false;
    if (!CompileSections()) {
        return false;
    }
    SetupTotalFields();
    if (OnBeforeReport) {
        OnBeforeReport(this);
    }
    CompileStrings(true);
    fLayoutTechnologyIsChar = nrwtiIndepende;
    if (HasMemo()) {
        const QString Mode = Params()->Values(QStringLiteral("ReportFor"));
        if (Mode == QLatin1String("2")) {
            fLayoutTechnologyIsChar = nrwtiTexto;
        } else if (Mode == QLatin1String("1")) {
            fLayoutTechnologyIsChar = nrwtiGrafico;
        } else {
            const Integer Button = nDialogs::nMessageDlg(QStringLiteral("Gerar relatorio para: ") + Mode, mtConfirmation,
                                                         {QStringLiteral("Gráfico"), QStringLiteral("Texto")}, 0);
            fLayoutTechnologyIsChar = Button == 1 ? nrwtiTexto : nrwtiGrafico;
        }
    }
    SetupTotalValues();
    const bool QueryMode = UseTable() == nrwQuery;
    if (!IgnorarInicio) {
        rtl::Screen().SetCursor(crHourGlass);
    }
    TDataSet* DataSet = QueryMode ? DataQuery() : nullptr;
    if (DataSet != nullptr) {
        DataSet->DisableControls();
    }
    bool Writing = false;
    {
        const auto Inner = qScopeGuard([&] {
            if (DataSet != nullptr) {
                DataSet->EnableControls();
            }
            if (!IgnorarFinal) {
                rtl::Screen().SetCursor(crDefault);
                if (Preview() != nullptr) {
                    Preview()->SetStatusMode(nrwStatusNone);
                }
            }
        });
        try {
            FDelphiEof = false;
            // Moves were made to count, so the end of the data is tested before each step.
            Integer Total = 0;
            if (!DllMode) {
                Total = TabRecordCount();
                if (Total == -1) {
                    TabLast();
                    TabFirst();
                    Total = TabRecordCount();
                }
                if (Total == -1) {
                    Total = 0;
                    for (TabFirst(); !TabEof(); TabNext()) {
                        ++Total;
                    }
                }
            }
            if (!DllMode && Total == 0) {
                Writing = true;
                BeginReport();
                if (!IgnorarFinal && ActualPageNo <= 1) {
                    if (!FEmSeq) {
                        PageCount = 0;
                    }
                    IsPageCounted = false;
                    BeginPage(false);
                    FinishPage();
                    FinishReport();
                }
                P->IsPrinting = false;
                Writing = false;
                return false;
            }
            if (!IgnorarInicio && !FEmSeq) {
                PageCount = 0;
            }
            // A report of a sequence counts its own pages on top of the count it goes on from.
            IsPageCounted = false;
            if (IsPageCount && !IgnorarInicio && !IgnorarFinal) {
                FDelphiiCycle = 2;
                IsDrawNormal = false;
            } else {
                FDelphiiCycle = 1;
                IsDrawNormal = true;
            }
            bool TooTall = false;
            while (FDelphiiCycle > 0) {
                ResetTotalValues(true, 1, 13);
                if (UseTable() == nrwCursor && DllMode) {
                    DataModel()->TabFirstAll();
                } else if (UseTable() != nrwOnlyDLL) {
                    TabFirst();
                }
                Writing = true;
                BeginReport();
                if (DllMode) {
                    try {
                        RunReportCode();
                    } catch (const EAbort&) {
                        // The open page and the store were finished: what was printed stays.
                        Writing = false;
                        return false;
                    } catch (...) {
                        Writing = false;
                        throw;
                    }
                } else {
                    TooTall = RunPages(Total) || TooTall;
                }
                if (FDelphiiCycle == 1) {
                    // A drawing pass cancelled early: the global record names the pages made.
                    PageCount = std::min(PageCount, ActualPageNo);
                }
                FinishReport();
                Writing = false;
                if (!DllMode && QueryMode) {
                    DataSet->First();
                } else if (!DllMode) {
                    DataModel()->TabClose();
                }
                IsDrawNormal = true;
                IsPageCounted = true;
                --FDelphiiCycle;
            }
            if (TooTall) {
                return false;
            }
        } catch (...) {
            // A store half written is dropped: the preview shows no report rather than a part.
            if (Writing && Preview() != nullptr) {
                Preview()->IsPrinting = false;
                Preview()->CloseReport();
            }
            IsDrawNormal = true;
            throw;
        }
    }
    if (OnAfterReport) {
        OnAfterReport(this);
    }
    if (UseTable() == nrwCursor) {
        DataModel()->SetTabActive(false);
    }
    return true;
}

bool TnrwReport::RunPages(Integer Total) {
    TnpqSection* ReportFooter = GetSections(ReportFooterSlot);
    Integer Records = 0;
    bool TooTall = false;
    bool Done = TabEof();
    while (!Done) {
        BeginPage(true);
        PrintSection(ReportHeaderSlot);
        PrintSection(PageHeaderSlot);
        bool Pending = PrintPendingMemos();
        bool PrintedOne = false;
        do {
            if (!Pending) {
                if (PrintedOne && !GroupStartFits()) {
                    // Headers never refuse room: left here they would stay alone at the page's
                    // foot, so the record goes to the next page with them.
                    IsPageEnd = true;
                    break;
                }
                for (Integer I = FirstGroupHeader; I <= LastGroupHeader && !IsPageEnd; ++I) {
                    PrintSection(I);
                }
                if (IsPageEnd) {
                    break;
                }
                PrintSection(FirstDetail);
                if (IsPageEnd) {
                    if (!PrintedOne) {
                        // Not even an empty page holds it: the pages made are finished and the
                        // records left are not printed.
                        ErrorBox(QStringLiteral("Erro: As seções são muito altas para ajustar em uma página."));
                        TooTall = true;
                        Done = true;
                    }
                    break;
                }
            }
            PrintedOne = true;
            TabNext();
            ++Records;
            if (ShowProgress(Records, Total)) {
                Done = true;
                IgnorarFinal = false;
                break;
            }
            if (Pending) {
                Pending = false;
                Done = TabEof();
                if (Done) {
                    break;
                }
            } else {
                for (Integer I = FirstGroupFooter; I <= LastGroupFooter && !IsPageEnd; ++I) {
                    PrintSection(I);
                }
                Done = TabEof();
            }
        } while (!IsPageEnd && !Done);
        FinishPageWithFooters();
        if (!Done) {
            Done = TabEof();
        }
        // A report footer that found no room at the end of the data gets a page of its own.
        if (Done && !TooTall && ReportFooter->IsActive && ReportDataEnded() && iSectionLast != ReportFooterSlot) {
            BeginPage(true);
            PrintSection(PageHeaderSlot);
            FinishPageWithFooters();
        }
    }
    return TooTall;
}

void TnrwReport::FinishPageWithFooters() {
    PrintSection(PageFooterSlot);
    PrintSection(ReportFooterSlot);
    FinishPage();
    if (ActualPageNo == 1 && FDelphiiCycle == 1 && !IgnorarFinal) {
        // Page 1 readable while the others are made: the global record then names only the
        // pages written (the final one the count).
        const Integer Counted = PageCount;
        PageCount = std::min(PageCount, ActualPageNo);
        FinishReport();
        PageCount = Counted;
        Preview()->IsPrinting = true;
    }
}
