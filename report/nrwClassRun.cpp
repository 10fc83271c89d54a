// The run of a report: parameters and data (the selections' datasets or the data model's
// cursor), captions compiled, the print mode, one or two passes over the records printing
// sections page by page into the preview's store.
#include <QElapsedTimer>
#include <QScopeGuard>
#include <algorithm>

#include "data/connection/nDMConexao_U.h"
#include "platform/db/DataSet.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Numbers.h"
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

// The longest the page loop goes without letting the event loop run.
constexpr qint64 ProgressIntervalMs = 50;

// The rows of the query's statement as its server counts them: "select count(*)" over the
// statement, with its parameter values, in its transaction; -1 when the server refuses that.
// PostgreSQL fails a transaction at a refused statement, so there a running transaction takes
// the count inside a savepoint, and the cursors open in it go on.
Integer ServerCount(TFDQuery& Query) {
    QString Text = Query.SQL()->Text().trimmed();
    while (Text.endsWith(u';')) {
        Text.chop(1);
        Text = Text.trimmed();
    }
    TFDConnection* Connection = Query.Connection();
    if (Text.isEmpty() || Connection == nullptr) {
        return -1;
    }
    TFDTransaction* Transaction = Query.Transaction() != nullptr ? Query.Transaction() : Connection->DefaultTransaction();
    TFDQuery Mark;
    Mark.SetConnection(Connection);
    Mark.SetTransaction(Transaction);
    const bool Savepoint = Transaction->Active() && Connection->ActualDriverID() == QLatin1String("PG");
    TFDQuery Count;
    Count.SetConnection(Connection);
    Count.SetTransaction(Transaction);
    // The statement on lines of its own: a comment ending it cannot take the closing parenthesis.
    Count.SQL()->SetText(QStringLiteral("select count(*) from (\n") + Text + QStringLiteral("\n) nrw_contagem"));
    Count.Params()->AssignValues(Query.Params());
    try {
        if (Savepoint) {
            Mark.ExecSQL(QStringLiteral("savepoint nrw_contagem"));
        }
        Int64 Rows = -1;
        try {
            Count.Open();
            Rows = Count.Eof() ? -1 : Count.Fields()->Fields(0)->AsLargeInt();
            Count.Close();
        } catch (const Exception&) {
            if (Savepoint) {
                Mark.ExecSQL(QStringLiteral("rollback to savepoint nrw_contagem"));
            }
            throw;
        }
        if (Savepoint) {
            Mark.ExecSQL(QStringLiteral("release savepoint nrw_contagem"));
        }
        return static_cast<Integer>(std::clamp<Int64>(Rows, -1, 0x7FFFFFFF));
    } catch (const Exception&) {
        return -1;
    }
}

// Rows of Query, read from its first, that the run keeps in memory: none with a blob field.
Integer KeptRows(TFDQuery& Query) {
    const Integer Columns = Query.FieldCount();
    for (Integer I = 0; I < Columns; ++I) {
        if (Query.Fields()->Fields(I)->IsBlob()) {
            return 0;
        }
    }
    return TnrwReport::KeptValuesLimit / std::max<Integer>(1, Columns);
}

// A forward-only dataset back at its first record: its statement runs again, and its fields stay
// with what the run set on them (default fields would be made anew).
void ReadAgain(TDataSet& Data) {
    const bool Default = Data.DefaultFields();
    Data.SetDefaultFields(false);
    const auto Back = qScopeGuard([&] { Data.SetDefaultFields(Default); });
    Data.Close();
    Data.Open();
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
    }
    // A query dataset is fetched on demand; past KeptRows it goes on forward only, the records
    // printed not kept. Afterwards it has its fetch options back and is closed (its cursor and
    // transaction let go).
    TFDQuery* Forward = nullptr;
    TFDFetchOptions ForwardOptions;
    const auto ForwardEnd = qScopeGuard([&] {
        if (Forward != nullptr) {
            Forward->FetchOptions()->Assign(&ForwardOptions);
            try {
                Forward->Close();
            } catch (...) {
                // The cursor is given up either way.
            }
        }
    });
    if (UseTable() == nrwQuery) {
        Forward = DllMode || Labels()->Active ? nullptr : dynamic_cast<TFDQuery*>(DataQuery());
        if (Forward != nullptr) {
            ForwardOptions.Assign(Forward->FetchOptions());
            Forward->FetchOptions()->SetUnidirectional(false);
            Forward->FetchOptions()->SetMode(fmOnDemand);
        }
        if (!TnpqPowerQuery::Execute(sFileName)) {
            return false;
        }
        if (Forward != nullptr && Labels()->Active) {
            // The definition file just loaded prints labels, which go over the records twice.
            Forward->FetchOptions()->Assign(&ForwardOptions);
            ReadAgain(*Forward);
            Forward = nullptr;
        }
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
            bool Kept = false;
            if (Forward != nullptr && !TabEof() && Forward->FetchWithin(KeptRows(*Forward))) {
                // Every row held: counted so, and a second pass reads them again.
                Kept = true;
                Total = TabRecordCount();
            } else if (Forward != nullptr) {
                // Counted by the server; what it cannot count is counted as it is read (-1).
                Forward->ContinueForwardOnly();
                Forward->FetchOptions()->SetUnidirectional(true);
                Total = TabEof() ? 0 : ServerCount(*Forward);
                if (Total == 0 && !TabEof()) {
                    Total = -1;
                }
            } else if (!DllMode) {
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
            bool ReadForwardAgain = false;
            while (FDelphiiCycle > 0) {
                ResetTotalValues(true, 1, 13);
                if (UseTable() == nrwCursor && DllMode) {
                    DataModel()->TabFirstAll();
                } else if (ReadForwardAgain) {
                    ReadAgain(*Forward);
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
                if (Forward != nullptr && !Kept) {
                    ReadForwardAgain = true;
                } else if (!DllMode && QueryMode) {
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

bool TnrwReport::RunPages(Integer& Total) {
    TnpqSection* ReportFooter = GetSections(ReportFooterSlot);
    Integer Records = 0;
    bool TooTall = false;
    bool Done = TabEof();
    // Events are let run every ProgressIntervalMs; a stop asked meanwhile is seen at once.
    QElapsedTimer Clock;
    Clock.start();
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
            if (Clock.elapsed() >= ProgressIntervalMs || Preview()->StopRequested()) {
                Clock.restart();
                if (PollProgress(Records, Total)) {
                    Done = true;
                    IgnorarFinal = false;
                    break;
                }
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
    if (Total < 0 && ReportDataEnded()) {
        Total = Records;
    }
    return TooTall;
}

bool TnrwReport::PollProgress(Integer Records, Integer Total) {
    if (Total <= 0) {
        return Preview()->UpdateStatus(QStringLiteral("Processando Página %1...").arg(ActualPageNo), 0, 0, -1);
    }
    // A count the server made before the rows were read may fall short of them.
    const auto Percent = static_cast<Integer>(std::min<Int64>(100, rtl::Round(double(Records) / double(Total) * 100.0)));
    return Preview()->UpdateStatus(QStringLiteral("Processando %1%").arg(Percent), 0, 0, Percent);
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
