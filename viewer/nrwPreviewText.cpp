// The preview's text-printing helpers: print mode, the report's fonts, the after-print and
// escape-list events.
#include "platform/widgets/Graphics.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwScapes.h"

void TnrwPreview::DecidePrintIsChar() {
    // With a chosen set the printer is not asked (no printer needed); IsTextPrinter raises
    // EPrinter when there is none.
    fPrintIsChar = FScapesIndex > 0 || npqUtil::IsTextPrinter();
}

void TnrwPreview::CollectReportFonts() {
    TnrwFontsMan& Man = *fFonts;
    TnrwPageStore& S = *FStore;
    Man.Clear();
    TFont* Backup = Man.FontBackup();
    for (Integer PageNumber = 1; PageNumber <= S.fPageCount; ++PageNumber) {
        TnrwPageRecord Page;
        if (!S.ReadPageData(PageNumber, Page)) {
            return;  // shown by the store, once: a damaged or closed store ends the scan
        }
        for (Integer N = 0; N < Page.NumberOfObjects(); ++N) {
            TnrwItemRecord Item;
            if (!S.ReadItem(Item)) {
                return;
            }
            if (Item.ItemTypeByte() != nrwItemFont) {
                continue;
            }
            TFontStyles Styles;
            if (!fIgnoreStyles) {
                Styles = TFontStyles::FromBits(Item.FontStyle() & 0x0F);
            }
            // Without a name the font keeps the previous font item's.
            if (Item.FontLength() > 0) {
                Backup->SetName(S.ReadString(Item.FontStart(), Item.FontLength()));
            }
            Backup->SetSize(Item.FontSize());
            Backup->SetStyle(Styles);
            Man.AddFont(Backup);
        }
    }
}

void TnrwPreview::FireAfterPrint(const QString& _ANomeImpressora, const QString& _APorta,
                                 bool _AEhModoCaracter, Integer _AQuant, Integer _APaginaInicial,
                                 Integer _APaginaFinal) {
    if (OnAfterPrintInterno)
        OnAfterPrintInterno(this, _ANomeImpressora, _APorta, _AEhModoCaracter, _AQuant, _APaginaInicial,
                            _APaginaFinal);
    if (OnAfterPrint)
        OnAfterPrint(this, _ANomeImpressora, _APorta, _AEhModoCaracter, _AQuant, _APaginaInicial,
                     _APaginaFinal);
}

void TnrwPreview::DoLoadScapes(TnrwScapesList* _AScapesList) {
    if (OnLoadScapes)
        OnLoadScapes(_AScapesList);
}

void TnrwPreview::DoSaveScapes(TnrwScapesList* _AScapesList) {
    if (OnSaveScapes)
        OnSaveScapes(_AScapesList);
}
