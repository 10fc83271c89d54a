// Label sheets: every item printed once per record inside its cell of a grid of labels, cell
// after cell from left to right and row after row.
#include <QScopeGuard>
#include <cmath>

#include "platform/db/DataSet.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Fonts.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwPreview.h"

namespace {

// Page coordinates are 16-bit: a length beyond them cannot be laid out.
constexpr double MaxPixels = 32767;

// Inches into pixels at the screen's resolution; False for a length that is not a finite number
// or lies beyond the page coordinates.
bool LabelPixels(double Inches, Integer PixelsPerInch, Integer& Pixels) {
    const double Value = Inches * PixelsPerInch;
    if (!std::isfinite(Value) || std::fabs(Value) > MaxPixels) {
        return false;
    }
    Pixels = static_cast<Integer>(rtl::Round(Value));
    return true;
}

}  // namespace

bool TnrwReport::SetupLabels() {
    const TnpqLabels* L = Labels();
    const Integer Ppi = rtl::ScreenPixelsPerInch();
    Integer LabelWidth = 0;
    Integer LabelHeight = 0;
    Integer GutterAcross = 0;
    Integer GutterDown = 0;
    if (L->NumberAcross == 0 || L->NumberDown == 0 || !LabelPixels(L->LabelWidth, Ppi, LabelWidth) ||
        !LabelPixels(L->LabelHeight, Ppi, LabelHeight) || !LabelPixels(L->GutterAcross, Ppi, GutterAcross) ||
        !LabelPixels(L->GutterDown, Ppi, GutterDown) || !LabelPixels(Page()->MarginTop(), Ppi, FDelphiLabiTop) ||
        !LabelPixels(Page()->MarginLeft(), Ppi, FDelphiLabiLeft)) {
        return false;
    }
    FDelphiLabiCount = ObjectCount() - 1;
    FDelphiLabiRowCount = L->NumberDown;
    FDelphiLabiColCount = L->NumberAcross;
    FDelphiLabiHeight = LabelHeight + GutterDown;
    FDelphiLabiWidth = LabelWidth + GutterAcross;
    return true;
}

Integer TnrwReport::LabelStart(const QString& Alias) {
    bool Ok = false;
    const Integer Value = Params()->Values(Alias).trimmed().toInt(&Ok);
    // Cells before the first would print off the sheet.
    return Ok && Value > 1 ? Value : 1;
}

void TnrwReport::PrintLabelCell(Integer Row, Integer Col) {
    DeltaPoint = TPoint((Col - 1) * FDelphiLabiWidth, (Row - 1) * FDelphiLabiHeight);
    UpdateTotalValues();
    SaveBoundary(FDelphiLabiLeft, FDelphiLabiTop, FDelphiLabiWidth, FDelphiLabiHeight);
    for (Integer I = 0; I <= FDelphiLabiCount && I < ObjectCount(); ++I) {
        PrintObject(FObjects[static_cast<std::size_t>(I)]);
    }
    // A label prints whole or cut, never goes on in the next cell.
    for (TnpqObject* Item : FObjects) {
        if (auto* Label = dynamic_cast<TnpqLabel*>(Item)) {
            Label->MemoStart = -1;
        } else if (auto* Rich = dynamic_cast<TnpqRichText*>(Item)) {
            Rich->PageStart = -1;
        }
    }
    IsPageEnd = false;
}

void TnrwReport::PrintLabelPages(Integer Row, Integer Col) {
    bool Done = false;
    while (!Done) {
        BeginPage(true);
        for (Integer R = Row; R <= FDelphiLabiRowCount && !TabEof(); ++R) {
            for (Integer C = R == Row ? Col : 1; C <= FDelphiLabiColCount && !TabEof(); ++C) {
                PrintLabelCell(R, C);
                TabNext();
            }
        }
        FinishPage();
        Done = TabEof();
        Row = 1;
        Col = 1;
    }
}

bool TnrwReport::LabelPageOpen() const {
    return !FDelphiIni && FDelphiLabiCol != 0;
}

void TnrwReport::PrintCodeLabels(Integer Row, Integer Col) {
    FDelphiIni = true;
    FDelphiLabiRow = Row;
    FDelphiLabiCol = Col;
    const auto Running = qScopeGuard([this] { FLabelRun = false; });
    FLabelRun = true;
    // The open sheet ends; a run that placed no label still makes one (a store without pages
    // cannot be read).
    const auto FinishSheets = [this] {
        if (FDelphiIni) {
            FDelphiIni = false;
            BeginPage(false);
            FinishPage();
        } else if (LabelPageOpen()) {
            FinishPage();
        }
    };
    try {
        CallReportCode();
    } catch (...) {
        FinishSheets();
        FinishReport();
        throw;
    }
    FinishSheets();
}

void TnrwReport::DelphiPrintLabel() {
    if (!FLabelRun) {
        throw EnpqError(QStringLiteral("Erro: DelphiPrintLabel só pode ser usado na execução de um relatório de etiquetas."));
    }
    if (FDelphiIni) {
        FDelphiIni = false;
        BeginPage(false);
        // A start cell past the grid: the next row, or an empty first sheet.
        if (FDelphiLabiCol > FDelphiLabiColCount) {
            ++FDelphiLabiRow;
            FDelphiLabiCol = 1;
        }
        if (FDelphiLabiRow > FDelphiLabiRowCount) {
            FinishPage();
            BeginPage(false);
            FDelphiLabiRow = 1;
            FDelphiLabiCol = 1;
        }
    } else {
        const bool Completed = FDelphiLabiCol == 0 && FDelphiLabiRow == 1;
        ++FDelphiLabiCol;
        if (Completed) {
            BeginPage(false);
        }
        if (FDelphiLabiCol > FDelphiLabiColCount) {
            ++FDelphiLabiRow;
            FDelphiLabiCol = 1;
        }
    }
    PrintLabelCell(FDelphiLabiRow, FDelphiLabiCol);
    if (FDelphiLabiRow == FDelphiLabiRowCount && FDelphiLabiCol == FDelphiLabiColCount) {
        FDelphiLabiCol = 0;
        FDelphiLabiRow = 1;
        FinishPage();
    }
}

bool TnrwReport::PrintLabels() {
    if (!SetupLabels()) {
        npqUtil::ShowMessageDlg(
            QStringLiteral("Erro: Configuração de etiquetas inválida: é preciso ao menos uma coluna e uma linha."),
            mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    PageCount = 0;
    IsDrawNormal = true;
    IsPageCounted = false;
    SetupTotalFields();
    if (OnBeforeReport) {
        OnBeforeReport(this);
    }
    CompileStrings(true);
    SetupTotalValues();
    ResetTotalValues(true, 1, 13);
    {
        const TCursorGuard Busy(crHourGlass);
        TDataSet* DataSet = UseTable() == nrwQuery ? DataQuery() : nullptr;
        // Memos stop at the paper's end only: a label has no footer.
        const auto Closing = qScopeGuard([this, DataSet, Saved = FooterStart] {
            FooterStart = Saved;
            if (DataSet != nullptr) {
                DataSet->EnableControls();
            }
            if (Preview() != nullptr) {
                Preview()->SetStatusMode(nrwStatusNone);
            }
        });
        Integer Paper = 0;
        FooterStart = LabelPixels(Page()->PageHeight(), rtl::ScreenPixelsPerInch(), Paper) ? Paper : Integer(MaxPixels);
        if (DataSet != nullptr) {
            DataSet->DisableControls();
        }
        TabFirst();
        BeginReport();
        const Integer Row = LabelStart(QStringLiteral("EtiLinha"));
        const Integer Col = LabelStart(QStringLiteral("EtiColuna"));
        if (DllName().isEmpty()) {
            PrintLabelPages(Row, Col);
        } else {
            PrintCodeLabels(Row, Col);
        }
        FinishReport();
        TabFirst();
    }
    if (OnAfterReport) {
        OnAfterReport(this);
    }
    return true;
}

bool TnrwReport::RunLabels() {
    bool Printed = false;
    try {
        Printed = PrintLabels();
    } catch (...) {
        // Report code's sheets were finished; a record-driven run's are not.
        if (DllName().isEmpty() && Preview() != nullptr) {
            Preview()->IsPrinting = false;
            Preview()->CloseReport();
        }
        throw;
    }
    if (UseTable() == nrwCursor) {
        DataModel()->SetTabActive(false);
    }
    return Printed;
}
