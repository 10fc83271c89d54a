#pragma once
// The text-mode page renderer: a stored page turned into lines of fixed-pitch text on the
// character grid of the store, with the escape sequences of its fonts in front, written as raw
// bytes to a printer job. One renderer serves one print job: the sequences already sent are
// kept across its pages (BeginJob clears them).
//
//   TnrwTextRender R(Store, Fontes, Epson);
//   R.fPixelHeight = 1056;
//   R.BeginJob();
//   for (Integer P = 1; P <= Store.fPageCount; ++P) R.PrintPageText(P, Job);
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "viewer/npqTypes.h"

class TnrwPageStore;
class TnrwFontsMan;
class TnrwScapes;
class TnrwItemRecord;
class TRawPrinterJob;

class TnrwTextRender {
public:
    // Bounds of one page: labels beyond them are dropped, the page never grows past them.
    static constexpr Integer MaxLines = 2000;
    static constexpr Integer MaxColumns = 1000;

    TnrwTextRender(TnrwPageStore& Store, TnrwFontsMan& Fonts, const TnrwScapes& ScapStr);

    // A new job: no sequence counts as sent.
    void BeginJob() { fScapes = {}; }
    // The bytes of one page: the lines joined by CR LF (one after the last), the page's new
    // sequences in front of line 0. Text goes out in Windows-1252, or CP850 with FOEMConvert.
    QByteArray RenderPage(Integer PageNumber);
    // RenderPage written to Job; a failed write raises the job's system error.
    void PrintPageText(Integer PageNumber, TRawPrinterJob& Job);

    // Print options.
    bool fExcluiAcentos = false;
    bool FOEMConvert = false;
    bool fIgnoreStyles = false;
    // Page height in page pixels.
    Double fPixelHeight = 0;
    // Resolution the coordinates are shown at; a store generated at another one is scaled.
    Integer ScreenPixelsPerInch = 96;

    // The lines of the last page, one character per byte sent (codes 0..255).
    QStringList AStr;
    // Sequences sent in this job.
    TSet<TnrwScapesType> fScapes;
    // From the page's caption item.
    QString fSeparadorCaption;
    QString fAtributos;
    // Called once per page that had labels dropped for absurd geometry.
    std::function<void(const QString& Message)> OnErro;

private:
    QString FontItem(const TnrwItemRecord& Item);
    // False when the label was dropped for its geometry.
    bool LabelItem(const TnrwItemRecord& Item);
    QString ToBytes(const QString& Text) const;
    void EnsureLine(Integer Row);

    TnrwPageStore& FStore;
    TnrwFontsMan& FFonts;
    const TnrwScapes& FScapStr;
};
