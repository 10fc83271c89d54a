#pragma once
// Report code on the engine's side: the handle and service table a report library gets
// (TnrwReportCode), and the report's event object over the table a library's "ClassDll" gives
// (TnrwReportEvents), with the preparation of zebra bands.
//
//   if (TnrwReportEvents* Ev = Report.ReportEvents())
//       Ev->PrepareZebra();   // one clear rectangle "ZebraSection<slot>" per listed slot
//
// Entries of the library's table are called in the library's own state (rtl::TForeignCall); an
// entry that answers an error status raises EnpqError with the message the report code gave.
// The library outlives the object (the parameter set frees the object first).
#include <QString>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/widgets/Graphics.h"
#include "query/npqClass/npqEventosRelatorio.h"
#include "query/npqClass/npqSchema.h"
#include "sdk/npqReportCode.h"

class TnrwReport;
namespace rtl {
class TSharedLibrary;
}

// One per report, made with it: serves DLLExecute with the report's handle and frees the
// report's event object before the report goes.
class TnrwReportCode : public TnpqReportCodeSource {
public:
    explicit TnrwReportCode(TnrwReport* Report);
    ~TnrwReportCode() override;
    TnrwReportCode(const TnrwReportCode&) = delete;
    TnrwReportCode& operator=(const TnrwReportCode&) = delete;

    std::int32_t ReportCodeHandle() const override { return FHandle; }
    const TnrwApi* ReportCodeApi() const override;
    QString TakeReportCodeError() const override;
    // Called from the thread that made the report.
    bool OwnThread() const;
    // What report code reported before answering an error status.
    void SetReportCodeError(const QString& Message) const { FError = Message; }

private:
    TnrwReport* FReport;
    std::int32_t FHandle;
    std::thread::id FThread;
    mutable QString FError;
};

class TnrwReportEvents : public TnpqEventosRelatorio {
public:
    // Makes the library's instance for the report (EnpqError when it makes none).
    TnrwReportEvents(TnrwReport* Report, const TnrwEventosClasse* Classe, rtl::TSharedLibrary& Biblioteca);
    ~TnrwReportEvents() override;
    TnrwReportEvents(const TnrwReportEvents&) = delete;
    TnrwReportEvents& operator=(const TnrwReportEvents&) = delete;

    TnrwReport* Report() const { return FReport; }
    // Band colours for the report code: white and light grey once prepared.
    TColor FirstColor = clWhite;
    TColor SecondColor = clWhite;
    const std::vector<Integer>& ZebraSectionList() const { return FZebraSections; }
    const std::vector<Integer>& SecondList() const { return FSecondList; }

    // The library's entries (a missing one does nothing or answers an empty list).
    virtual std::vector<Integer> ZebraSections();
    virtual std::vector<Integer> SegundaLista();
    // Runs the report's code in place of "Imprimir".
    virtual void Imprimir();
    virtual void BeforeSection(TnrwReport* Report, Integer Slot);
    void AntesMontarTela(TWinControl* Parent) override;
    void DepoisMontarTela(TWinControl* Parent) override;
    void ParamChange(TObject* Sender, TnpqParamItem* Param) override;
    void ParamEnter(TObject* Sender, TnpqParamItem* Param) override;
    void ParamExit(TObject* Sender, TnpqParamItem* Param) override;

    // Colours, the two lists (ZebraSections tried twice, then empty) and ApplyZebra.
    void PrepareZebra();
    // Sections compiled quietly, a band for each slot, captions compiled again.
    void ApplyZebra(const std::vector<Integer>& Slots);
    // A clear rectangle over the slot's section, inside the margins; nothing for a slot outside
    // 0..51, whose band is not active, or that has its band already.
    void AddZebraBand(Integer Slot);

private:
    // An entry's status: an error raises the report code's message.
    void Check(std::int32_t Status, const char* Entry) const;
    // Calls the entry in the library's state, then checks its status; a missing entry does nothing.
    template <class... A>
    void Invoke(std::int32_t (*Entry)(void*, A...), const char* Name, std::type_identity_t<A>... Args);
    std::vector<Integer> List(std::int32_t (*Entry)(void*, std::int32_t*, std::int32_t, std::int32_t*),
                              const char* Name);
    void Param(std::int32_t (*Entry)(void*, const char*, std::int32_t), TnpqParamItem* Param, const char* Name);

    TnrwReport* FReport;
    const TnrwEventosClasse* FClasse;
    rtl::TSharedLibrary& FBiblioteca;
    void* FInstancia = nullptr;
    std::vector<Integer> FZebraSections;
    std::vector<Integer> FSecondList;
};
