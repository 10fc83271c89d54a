/*
 * Drives a report library's event object through the function table it supplies, and lays the
 * zebra rectangles over report sections. The constructor obtains an opaque instance, which goes
 * first into the event calls and is given back by the destructor. Invoke, directly or by way of
 * List and Param, enters the library under a guard and then has Check turn an error status into
 * EnpqError. PrepareZebra asks for the two slot lists and passes the first to ApplyZebra, which
 * compiles the sections before it measures them and places the bands.
 */
#include "report/nrwReportEvents.h"

#include "platform/os/SharedLibrary.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Application.h"
#include "query/npqClass/npqPage.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "viewer/npqUtil.h"

namespace {

// Longest list a library may answer.
constexpr std::int32_t ListCapacity = 1024;
// Equal channels of 221 (221 * 65536 + 221 * 256 + 221 = 14540253), so the channel order of TColor
// makes no difference.
constexpr TColor LightGrey = static_cast<TColor>(14540253);

}  // namespace

TnrwReportEvents::TnrwReportEvents(TnrwReport* Report, const TnrwEventosClasse* Classe,
                                   rtl::TSharedLibrary& Biblioteca)
    : FReport(Report), FClasse(Classe), FBiblioteca(Biblioteca) {
    {
        rtl::TForeignCall Guard(FBiblioteca);
        FInstancia = FClasse->Criar(FReport->Handle(), FReport->ReportCode().ReportCodeApi());
    }
    // Throwing here means the destructor does not run, so Liberar is not handed this null
    // instance.
    if (FInstancia == nullptr) {
        const QString Given = FReport->ReportCode().TakeReportCodeError();
        throw EnpqError(!Given.isEmpty() ? Given : QStringLiteral("Erro: A biblioteca do relatório não criou o objeto de eventos"));
    }
}

TnrwReportEvents::~TnrwReportEvents() {
    rtl::TForeignCall Guard(FBiblioteca);
    FClasse->Liberar(FInstancia);
}

// The report code's own message wins. Without one, an error status 7 from ParamExit reads "Erro:
// ParamExit da biblioteca do relatório falhou (código 7)".
void TnrwReportEvents::Check(std::int32_t Status, const char* Entry) const {
    if (Status == nrwOk) {
        return;
    }
    const QString Given = FReport->ReportCode().TakeReportCodeError();
    throw EnpqError(!Given.isEmpty() ? Given
                                     : QStringLiteral("Erro: %1 da biblioteca do relatório falhou (código %2)")
                                           .arg(QString::fromUtf8(Entry))
                                           .arg(Status));
}

// type_identity_t keeps Args out of deduction: A comes from the entry's signature alone, and the
// arguments convert to it.
template <class... A>
void TnrwReportEvents::Invoke(std::int32_t (*Entry)(void*, A...), const char* Name,
                              std::type_identity_t<A>... Args) {
    if (Entry == nullptr) {
        return;
    }
    // Declared outside the guarded block so that Check, which may throw, runs after the library's
    // state has been left.
    std::int32_t Status = nrwOk;
    {
        rtl::TForeignCall Guard(FBiblioteca);
        Status = Entry(FInstancia, Args...);
    }
    Check(Status, Name);
}

std::vector<Integer> TnrwReportEvents::List(std::int32_t (*Entry)(void*, std::int32_t*, std::int32_t, std::int32_t*),
                                            const char* Name) {
    // Invoke skips a null entry as well; returning here spares the buffer.
    if (Entry == nullptr) {
        return {};
    }
    std::vector<std::int32_t> Buffer(ListCapacity);
    // Starts at 0, so an entry that succeeds without writing a count gives an empty list.
    std::int32_t Count = 0;
    Invoke(Entry, Name, Buffer.data(), ListCapacity, &Count);
    // Must come before the copy, because Count bounds the iterator range: 1024 passes, while 1025
    // or -1 raises.
    if (Count < 0 || Count > ListCapacity) {
        throw EnpqError(QStringLiteral("Erro: %1 da biblioteca do relatório deu %2 itens (no máximo %3)")
                            .arg(QString::fromUtf8(Name))
                            .arg(Count)
                            .arg(ListCapacity));
    }
    return {Buffer.begin(), Buffer.begin() + Count};
}

void TnrwReportEvents::Param(std::int32_t (*Entry)(void*, const char*, std::int32_t), TnpqParamItem* Param,
                             const char* Name) {
    // A null item goes out as an empty string of length 0. The length counts UTF-8 bytes, not
    // characters: "Mês" is sent with 4. The pointer lives only as long as this local, that is, for
    // the call.
    const QByteArray Alias = Param != nullptr ? Param->Alias().toUtf8() : QByteArray();
    Invoke(Entry, Name, Alias.constData(), static_cast<std::int32_t>(Alias.size()));
}

std::vector<Integer> TnrwReportEvents::ZebraSections() {
    return List(FClasse->ZebraSections, "ZebraSections");
}

std::vector<Integer> TnrwReportEvents::SegundaLista() {
    return List(FClasse->SegundaLista, "SegundaLista");
}

void TnrwReportEvents::Imprimir() {
    Invoke(FClasse->Imprimir, "Imprimir");
}

void TnrwReportEvents::BeforeSection(TnrwReport* /*Report*/, Integer Slot) {
    Invoke(FClasse->BeforeSection, "BeforeSection", Slot);
}

void TnrwReportEvents::AntesMontarTela(TWinControl* /*Parent*/) {
    Invoke(FClasse->AntesMontarTela, "AntesMontarTela");
}

void TnrwReportEvents::DepoisMontarTela(TWinControl* /*Parent*/) {
    Invoke(FClasse->DepoisMontarTela, "DepoisMontarTela");
}

void TnrwReportEvents::ParamChange(TObject* /*Sender*/, TnpqParamItem* Item) {
    Param(FClasse->ParamChange, Item, "ParamChange");
}

void TnrwReportEvents::ParamEnter(TObject* /*Sender*/, TnpqParamItem* Item) {
    Param(FClasse->ParamEnter, Item, "ParamEnter");
}

void TnrwReportEvents::ParamExit(TObject* /*Sender*/, TnpqParamItem* Item) {
    Param(FClasse->ParamExit, Item, "ParamExit");
}

// ---- Zebra bands --------------------------------------------------------------------------------

void TnrwReportEvents::PrepareZebra() {
    FirstColor = clWhite;
    SecondColor = LightGrey;
    FZebraSections.clear();
    try {
        FZebraSections = ZebraSections();
    } catch (const std::exception&) {
        try {
            FZebraSections = ZebraSections();
        } catch (const std::exception&) {
            FZebraSections.clear();
        }
    }
    try {
        // One attempt only; a failure costs just this list, and the bands are still applied.
        FSecondList = SegundaLista();
    } catch (const std::exception&) {
        FSecondList.clear();
    }
    ApplyZebra(FZebraSections);
}

void TnrwReportEvents::ApplyZebra(const std::vector<Integer>& Slots) {
    {
        // Puts ShowError back even if CompileSections throws, and to true whatever it was before.
        // The scope closes before the bands are added, so these run with errors shown.
        struct TRestore {
            TnrwReport* Report;
            ~TRestore() { Report->ShowError = true; }
        } Restore{FReport};
        FReport->ShowError = false;
        FReport->CompileSections();
    }
    for (const Integer Slot : Slots) {
        AddZebraBand(Slot);
    }
    FReport->CompileStrings(true);
}

void TnrwReportEvents::AddZebraBand(Integer Slot) {
    TnpqSection* Section = FReport->GetSections(Slot);
    // The name doubles as the duplicate test: slot 3 gives "ZebraSection3", so a repeated slot or
    // a second pass adds nothing.
    const QString Name = QStringLiteral("ZebraSection") + QString::number(Slot);
    if (Section == nullptr || !Section->IsActive || FReport->ObjectNameExists(Name)) {
        return;
    }
    // Page measures times pixels per inch give pixels. At 96 with a page width of 8.5 and side
    // margins of 0.5, X is 48 and W is 816 - 48 - 48 = 720.
    const double Ppi = rtl::Screen().PixelsPerInch();
    const TnpqPage* Page = FReport->Page();
    const auto X = static_cast<Integer>(rtl::Round(Page->MarginLeft() * Ppi));
    const auto W = static_cast<Integer>(
        rtl::Round(Page->PageWidth() * Ppi - Page->MarginRight() * Ppi - Page->MarginLeft() * Ppi));
    // The 4 pixels are taken from the left side only: with X 48 and W 720 the band starts at 52
    // and is 716 wide, so it still ends at the right margin, 768.
    const Integer Index = FReport->AddRectangle(Name, true, X + 4, FReport->GetSectionTop(Slot), Section->Height, W - 4);
    auto* Band = static_cast<TnpqShape*>(FReport->GetObjects(Index));
    // Colouring a clear brush makes it solid: the style is set again.
    Band->Brush()->SetColor(clWhite);
    Band->Brush()->SetStyle(bsClear);
    Band->Pen()->SetColor(clWhite);
}
