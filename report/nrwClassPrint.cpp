// Section and page printing: the operations a run and report code drive the page store with
// (report and page start and end, one section, the continuations of cut items, progress).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>

#include "core/nUtilArquivo/Arquivos.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Fonts.h"
#include "query/npqClass/npqModel.h"
#include "report/nrwClass.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace {

// Stands in GroupValue for a group that has not been opened yet. A current value differs from it
// unless it is itself "~", so even an empty field value opens the group once. PrintSection also
// tests for it to keep the first group from asking for a new page or a new page number.
const QString NoGroup = QStringLiteral("~");

bool IsGroupHeader(Integer Slot) {
    return Slot >= TnrwReport::FirstGroupHeader && Slot <= TnrwReport::LastGroupHeader;
}

bool IsGroupFooter(Integer Slot) {
    return Slot >= TnrwReport::FirstGroupFooter && Slot <= TnrwReport::LastGroupFooter;
}

// The section starts a line of its own (and needs its height) after that slot printed last:
// it has no columns, follows another slot, or its row is full.
bool StartsLine(Integer iSection, const TnpqSection* S, Integer Last) {
    // With ColumnCount 3, the items after the first and second print beside them (ColumnItem 1 and
    // 2); at 3 the row is full and a new line begins. PrintSectionItems decides by the same
    // conditions, so the two must change together.
    return S->ColumnCount <= 0 || iSection != Last || S->ColumnItem() == 0 ||
           S->ColumnItem() >= S->ColumnCount;
}

bool IsShape(const TnpqObject* Item) {
    switch (Item->ObjectType()) {
        case npqObjectRectangle:
        case npqObjectCircle:
        case npqObjectHorzLine:
        case npqObjectVertLine:
            return true;
        default:
            return false;
    }
}

// Bytes into a new file in the folder renamed over Name: the folder and the file are never
// reached through a symbolic link, the file is 0600. False on any failure (nothing left).
bool WriteReplacing(const QString& Folder, const QString& Name, const QByteArray& Bytes) {
    // The descriptor pins the folder: creating, renaming and unlinking below all go through it, so
    // they act on one directory even if the path is renamed meanwhile.
    const int Dir = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Dir < 0) {
        return false;
    }
    const QByteArray Final = QFile::encodeName(Name);
    QByteArray Temp;
    int Fd = -1;
    // O_EXCL refuses a name already taken, so a clash (EEXIST) is tried again with another random
    // suffix, 16 times at most. Other errors would not go away with a new name and end the loop at
    // once.
    for (int Attempt = 0; Attempt < 16 && Fd < 0; ++Attempt) {
        Temp = "." + Final + "." + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        Fd = ::openat(Dir, Temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd < 0 && errno != EEXIST) {
            break;
        }
    }
    bool Ok = Fd >= 0;
    // write may take fewer bytes than asked, so the loop goes on from Done. An interrupted call is
    // repeated, and a result of 0 counts as failure, or the loop could spin forever. With no bytes
    // the loop is skipped and an empty file results.
    for (qsizetype Done = 0; Ok && Done < Bytes.size();) {
        const ssize_t N = ::write(Fd, Bytes.constData() + Done, static_cast<size_t>(Bytes.size() - Done));
        if (N < 0 && errno == EINTR) {
            continue;
        }
        Ok = N > 0;
        Done += N > 0 ? N : 0;
    }
    // The data is flushed before the rename, so that after a crash the final name does not stand
    // for contents that never reached the disk.
    Ok = Ok && ::fsync(Fd) == 0;
    if (Fd >= 0) {
        // close comes first in the expression so that the descriptor is released even after a
        // failed write; its own error also prevents the rename.
        Ok = ::close(Fd) == 0 && Ok;
        Ok = Ok && ::renameat(Dir, Temp.constData(), Dir, Final.constData()) == 0;
        if (!Ok) {
            ::unlinkat(Dir, Temp.constData(), 0);
        }
    }
    ::close(Dir);
    return Ok;
}

}  // namespace

// ---- Report and page ----------------------------------------------------------------------------

void TnrwReport::BeginReport() {
    // IgnorarInicio marks a report that goes on from an earlier one: the RTF index, the physical
    // page count, the page-break keys and the open store are then kept. The printed page number,
    // the levels and the position start over in either case.
    if (!IgnorarInicio) {
        FRtfIndex = 0;
    }
    if (Preview() != nullptr) {
        Preview()->Store().LimparImageList();
        Preview()->IsPrinting = true;
        if (!IgnorarInicio) {
            Preview()->Store().BeginTemp(QString(), nrwTempOptional);
        }
    }
    SetPageNo(0);
    if (!IgnorarInicio) {
        ActualPageNo = 0;
    }
    TotalLevel = 1;
    DisplayLevel = 1;
    ResetLastFont();
    DeltaPoint = TPoint(0, 0);
    // No slot has this index, so the first section printed starts a line of its own.
    iSectionLast = -1;
    if (!IgnorarInicio && Preview() != nullptr) {
        Preview()->SetStatusMode(nrwStatusPreview);
    }
    ShowProgress(0, 0);
    if (!IgnorarInicio) {
        FChaveQuebraPaginaListas->Clear();
    }
}

void TnrwReport::FinishReport() {
    // With IgnorarFinal the store stays open for the report that follows. Otherwise this can run
    // more than once per pass: FinishPageWithFooters calls it after page 1 of the drawing pass,
    // and Execute calls it again at the end.
    if (IgnorarFinal) {
        return;
    }
    // A record of its own: the page record's grid bytes would be read as the global grid.
    TnrwPageRecord Global;
    Global.SetPageType(nrwPageGlobal);
    Global.SetPaperType(static_cast<Byte>(Page()->PageSize()));
    Global.SetPaperOrientation(static_cast<Byte>(Page()->PageOrientation()));
    Global.SetPaperHeight(static_cast<Single>(Page()->PageHeight()));
    Global.SetPaperWidth(static_cast<Single>(Page()->PageWidth()));
    Global.SetPageCount(PageCount);
    Global.SetPixelsPerInch(static_cast<SmallInt>(rtl::ScreenPixelsPerInch()));
    Global.SetOptions(0);
    Global.SetLayoutTechnologyIsChar(static_cast<Byte>(fLayoutTechnologyIsChar));
    if (Preview() != nullptr) {
        TnrwPageStore& Store = Preview()->Store();
        // The global record has to be in the store before the file is closed and opened again.
        Store.SaveGlobalData(Global);
        Preview()->IsPrinting = false;
        Store.CloseTemp();
        Store.OpenTemp();
    }
    if (nUtil::EhUsoInterno()) {
        SaveChaveQuebraPaginaFile();
    }
}

void TnrwReport::SaveChaveQuebraPaginaFile() {
    const QString Folder = rtl::ProgramFolder() + QStringLiteral("/temp");
    TMemoryStream Stream;
    FChaveQuebraPaginaListas->SaveToStream(Stream);
    const QByteArray Bytes(static_cast<const char*>(Stream.Memory()), static_cast<qsizetype>(Stream.Size()));
    // Best effort: a failure changes nothing and is not reported.
    WriteReplacing(Folder, QStringLiteral("ChaveQuebraPaginaListas.txt"), Bytes);
}

void TnrwReport::BeginPage(bool _AComMoldura) {
    // Raised before the page-break key is worked out, so its tokens run with the new page's number
    // set.
    SetPageNo(GetPageNo() + 1);
    QString Chave;
    if (FChaveQuebraPaginaTokenCount > 0) {
        FInput->Clear();
        FInput->Add(FChaveQuebraPagina);
        ExecuteTokens(FChaveQuebraPaginaTokens, FChaveQuebraPaginaTokenCount, nullptr);
        if (FOutput->Count() > 0) {
            Chave = FOutput->Strings(0);
        }
    }
    // One entry is added per page, empty when there is no key or no output, so the list's order
    // stays that of the pages.
    FChaveQuebraPaginaListas->Add(Chave);
    ++ActualPageNo;
    // Counting happens in the first pass alone. For a 12-page report that pass brings PageCount to
    // 12; in the second, ActualPageNo runs from 1 to 12 again while PageCount stays, so the total
    // is known from page 1 on.
    if (!IsPageCounted) {
        ++PageCount;
    }
    PagePoint.Y = InchesToPixels(Page()->MarginTop());
    // X too: a column offset left by the last page would shift this page's frame.
    DeltaPoint = TPoint(0, 0);
    // Until this is cleared, sections subject to the fit test refuse to print. IsNewPage keeps a
    // StartPage group at the top from asking for yet another page, and fPageHasData tells a group
    // header whether it opens the page.
    IsPageEnd = false;
    IsNewPage = true;
    fPageHasData = false;
    fItemCount = 0;
    rPage.SetPageType(nrwPagePage);
    rPage.SetPageNumber(ActualPageNo);
    rPage.SetFirstObject(0);
    rPage.SetNumberOfObjects(0);
    if (Preview() != nullptr) {
        Preview()->Store().BeginPage(rPage);
    }
    if (OnBeforePage) {
        OnBeforePage(this);
        CompileStrings(true);
    }
    ResetLastFont();
    SaveCaptionItem();
    if (_AComMoldura) {
        // Shapes that belong to no section form the page's frame. DeltaPoint is still zero here,
        // so they print at their designed positions.
        for (Integer I = 0; I < ObjectCount(); ++I) {
            TnpqObject* Item = FObjects[static_cast<std::size_t>(I)];
            if (Item->SectionIndex == -1 && IsShape(Item)) {
                PrintObject(Item);
            }
        }
    }
}

void TnrwReport::FinishPage() {
    SaveCaptionItem();
    SaveCertificateItem();
    // Taken after the caption and certificate calls, so that items they write are counted;
    // BeginPage had stored the record with 0 objects.
    rPage.SetNumberOfObjects(fItemCount);
    if (Preview() != nullptr) {
        Preview()->Store().EndPage(rPage);
    }
    if (OnAfterPage) {
        OnAfterPage(this);
        CompileStrings(true);
    }
    PagePoint.Y = 0;
}

// ---- Sections -----------------------------------------------------------------------------------

QString TnrwReport::GroupCurrentValue(const TnpqSection* S) {
    // A group whose field was not found reads as empty: it starts once and never changes.
    if (S->GroupIndexTab < 0 || S->GroupIndexFld < 0) {
        return QString();
    }
    return TabAsString(S->GroupIndexTab, S->GroupIndexFld);
}

bool TnrwReport::GroupChanged(Integer Level) {
    // Walks from the given level out to the first group, since a change in an outer group also
    // ends the inner ones. Inactive groups are skipped, and values differing only in case, such as
    // "abc" and "ABC", belong to one group.
    for (Integer K = Level; K >= FirstGroupHeader; --K) {
        const TnpqSection* S = FSections[static_cast<std::size_t>(K)];
        if (S->IsActive && GroupCurrentValue(S).compare(S->GroupValue, Qt::CaseInsensitive) != 0) {
            return true;
        }
    }
    return false;
}

// Adds up, without printing, the height of the headers about to start and of the detail after
// them. PrintSection does not test headers for room, so RunPages asks here first, once a record
// has been printed on the page. At Y 900 with FooterStart 1000, a header of 40 and a detail of 30
// end at 970 and fit; a header of 70 would end at 1000 and not fit.
bool TnrwReport::GroupStartFits() {
    Integer Y = PagePoint.Y;
    Integer Last = iSectionLast;
    bool Starts = false;
    for (Integer I = FirstGroupHeader; I <= LastGroupHeader; ++I) {
        const TnpqSection* S = FSections[static_cast<std::size_t>(I)];
        if (!S->IsActive || !GroupChanged(I)) {
            continue;
        }
        Starts = true;
        if (S->IsPrinted) {
            // A hidden header starts its group but takes no height, and it leaves Last alone
            // because it prints nothing.
            Y += StartsLine(I, S, Last) ? S->Height : 0;
            Last = I;
        }
    }
    // No group starts here, so the detail is left to its own fit test in PrintSection.
    if (!Starts) {
        return true;
    }
    const TnpqSection* Detail = FSections[FirstDetail];
    if (Detail->IsActive && StartsLine(FirstDetail, Detail, Last)) {
        Y += Detail->Height;
    }
    return Y < FooterStart;
}

bool TnrwReport::ReportDataEnded() {
    // Without a table there are no records to wait for, so the data counts as ended. A cursor run
    // by report code goes by FDelphiEof instead of the cursor's position, and a cursor without a
    // data model is not considered ended.
    switch (UseTable()) {
        case nrwOnlyDLL:
            return true;
        case nrwCursor:
            if (!DllName().isEmpty()) {
                return FDelphiEof;
            }
            return DataModel() != nullptr && DataModel()->TabEof();
        case nrwQuery:
            break;
    }
    return TabEof();
}

void TnrwReport::PrintSection(Integer iSection) {
    // An unknown or inactive slot is passed over without an error and without touching the page
    // state.
    if (iSection < 0 || iSection >= SlotCount) {
        return;
    }
    TnpqSection* S = FSections[static_cast<std::size_t>(iSection)];
    if (!S->IsActive) {
        return;
    }
    // The fit test, wherever the section starts a new line.
    const bool Tested = StartsLine(iSection, S, iSectionLast) && !IsGroupHeader(iSection) &&
                        iSection != PageFooterSlot && !(iSection == ReportFooterSlot && FDelphiEof);
    // Reaching FooterStart exactly counts as no room: Y 950 plus a height of 50 is refused at
    // 1000. Once IsPageEnd is set, every tested section is refused until BeginPage, save a footer
    // that closes its group. Items continuing a column row are not tested, as they need no new
    // height.
    if (Tested && (IsPageEnd || PagePoint.Y + S->Height >= FooterStart)) {
        const Integer Partner = npqUtil::MatchingSectionIndex(iSection);
        const bool ClosesGroup = IsGroupFooter(iSection) && FSections[static_cast<std::size_t>(Partner)]->IsActive &&
                                 GroupChanged(Partner);
        // A footer closing a changed group prints even without room. Put off, it would come after
        // the next page's headers, which by then have taken over the new group's value.
        if (!ClosesGroup) {
            IsPageEnd = true;
            return;
        }
    }

    bool StepBack = false;
    if (iSection == ReportHeaderSlot) {
        if (GetPageNo() > 1) {
            return;
        }
        DisplayLevel = 1;
    } else if (IsGroupHeader(iSection)) {
        if (!GroupChanged(iSection)) {
            return;
        }
        TotalLevel = DisplayLevel = static_cast<Byte>(iSection);
        // Only this group's level is reset; inner groups reset theirs when their own headers
        // start.
        ResetTotalValues(false, static_cast<Byte>(iSection), static_cast<Byte>(iSection));
        const QString Current = GroupCurrentValue(S);
        // Makes the inner headers print even when their values stay the same. If the outer group
        // goes from A to B while the inner one remains 1, the outer GroupValue is already B when
        // the inner header is tested, so without this reset no change would be seen.
        const auto StartInnerGroups = [&] {
            for (Integer K = iSection + 1; K <= LastGroupHeader; ++K) {
                FSections[static_cast<std::size_t>(K)]->GroupValue = NoGroup;
            }
        };
        if (!S->IsPrinted) {
            // A hidden header still opens its inner groups anew.
            S->GroupValue = Current;
            StartInnerGroups();
            return;
        }
        // A group that starts a page takes two calls. The first marks it pending and ends the
        // page, leaving GroupValue alone so that GroupChanged still holds; the second, on the next
        // page, finds the mark, clears it and prints. The first group and a header on a fresh page
        // need no break.
        const bool WasPending = S->IsStartPending;
        if (WasPending) {
            S->IsStartPending = false;
        } else if (S->StartPage && S->GroupValue != NoGroup && !IsNewPage) {
            S->IsStartPending = true;
            IsPageEnd = true;
            return;
        }
        if (S->StartNumber && S->GroupValue != NoGroup) {
            // A header that opens its page is that page's number 1; further down, the next
            // page is.
            SetPageNo(WasPending || !fPageHasData ? 1 : 0);
        }
        S->GroupValue = Current;
        StartInnerGroups();
        IsNewPage = false;
    } else if (iSection >= FirstDetail && iSection <= LastDetail) {
        // The record enters the totals once, with the first detail slot, however many detail slots
        // print. The fit test has passed by now, so a detail put off to the next page is not added
        // twice.
        if (iSection == FirstDetail) {
            UpdateTotalValues();
        }
    } else if (IsGroupFooter(iSection)) {
        if (!S->IsPrinted) {
            return;
        }
        const Integer Partner = npqUtil::MatchingSectionIndex(iSection);
        // Footers run after the cursor has moved on, so the current record may already belong to
        // the next group. An unchanged group stays open; a changed one is shown from the record
        // before. At the end of the data the footer prints without stepping back.
        if (!TabEof()) {
            if (!GroupChanged(Partner)) {
                return;
            }
            StepBack = true;
        }
        TotalLevel = DisplayLevel = static_cast<Byte>(Partner);
    } else if (iSection == PageFooterSlot) {
        DisplayLevel = 1;
        // The page footer also comes when the cursor stands on a record not yet printed, so it
        // steps back to the last printed one, except at the end of the data.
        StepBack = !TabEof();
        if (!S->PrintOnEndText) {
            // At the bottom, while the text's position stays where the text ended.
            const auto Keep = qScopeGuard([this, Y = PagePoint.Y] { PagePoint.Y = Y; });
            // PrintSectionItems advances Y from here; the guard puts it back even on an exception,
            // so a report footer with PrintOnEndText still follows the text.
            PagePoint.Y = FooterStart;
            PrintSectionItems(iSection, S, StepBack);
            return;
        }
    } else if (iSection == ReportFooterSlot) {
        if (!ReportDataEnded()) {
            return;
        }
        if (!S->PrintOnEndText) {
            const TnpqSection* Footer = FSections[PageFooterSlot];
            // Below the page footer when that sits at the bottom: with FooterStart 1000 and a
            // footer of 40, printing starts at 1040, otherwise at 1000.
            PagePoint.Y = FooterStart + (Footer->IsActive && !Footer->PrintOnEndText ? Footer->Height : 0);
        }
        DisplayLevel = 1;
    }
    PrintSectionItems(iSection, S, StepBack);
}

void TnrwReport::PrintSectionItems(Integer iSection, TnpqSection* S, bool StepBack) {
    if (iSection != iSectionLast) {
        S->FColumnItem = 0;
    }
    // Position is the section's lower edge in the design, and DeltaPoint carries items from design
    // to page. With Position 300, Height 50 and Y 120, Top is 250 and the shift is -130, so an
    // item designed at 260 prints at 130.
    const Integer Top = S->Position() - S->Height;
    bool Advance = true;
    if (S->ColumnCount <= 0 || S->FColumnItem == 0 || S->FColumnItem >= S->ColumnCount) {
        DeltaPoint = TPoint(0, PagePoint.Y - Top);
        if (S->ColumnCount > 0) {
            S->FColumnItem = 1;
        }
    } else {
        // Later columns keep the row's Y and move only sideways: at a ColumnWidth of 200 the
        // second item is shifted by 200 and the third by 400. The first column has already
        // advanced the page by the row's height.
        DeltaPoint.X = S->ColumnWidth * S->FColumnItem;
        ++S->FColumnItem;
        Advance = false;
    }
    {
        // A footer shows the last record of what it closes: the cursor steps back, and comes
        // forward again however the handler and the items end. A dataset read forward only
        // still holds that record (the one before the current) and shows it in place.
        TDataSet* InPlace = StepBack && UseTable() == nrwQuery ? DataQuery() : nullptr;
        if (InPlace != nullptr && !InPlace->IsUniDirectional()) {
            InPlace = nullptr;
        }
        const bool Moves = StepBack && InPlace == nullptr;
        if (Moves) {
            TabPrior();
        }
        struct TRestore {
            TnrwReport* R;
            bool Forward;
            ~TRestore() {
                R->fCurrentSection = nullptr;
                try {
                    // At the beginning of the data TabPrior found no earlier record, so going
                    // forward would skip one.
                    if (Forward && !R->TabBof()) {
                        R->TabNext();
                    }
                } catch (...) {
                    // Unwinding already: the first error is the one that reaches the caller.
                }
            }
        } Restore{this, Moves};
        const auto PrintItems = [&] {
            if (TnrwReportEvents* Events = ReportEvents()) {
                Events->BeforeSection(this, iSection);
            }
            if (OnBeforeSection) {
                OnBeforeSection(this, iSection);
                CompileStrings(true);
            }
            fDynamicHeight = 0;
            // Read after the handlers, so that a height they set counts in the advance below.
            fSectionHeight = S->Height;
            fSectionPosition = S->Position();
            fCurrentSection = S;
            for (Integer I = 0; I < ObjectCount(); ++I) {
                TnpqObject* Item = FObjects[static_cast<std::size_t>(I)];
                if (Item->SectionIndex == iSection) {
                    PrintObject(Item);
                }
            }
        };
        if (InPlace != nullptr && InPlace->RecNo() > 1) {
            // RecNo counts from 1 and ForRecord from 0: at RecNo 5 the record before is number 4,
            // index 3. The first record has none before it and is shown itself.
            InPlace->ForRecord(InPlace->RecNo() - 2, PrintItems);
        } else {
            PrintItems();
        }
        // On the normal path the move forward is made here instead of in the destructor, which
        // would swallow its error.
        Restore.Forward = false;
        if (Moves && !TabBof()) {
            TabNext();
        }
    }
    if (Advance) {
        // Items that grew past the designed height push the following sections down; a shorter
        // content still takes the full height.
        PagePoint.Y += fDynamicHeight > fSectionHeight ? fDynamicHeight : fSectionHeight;
    }
    iSectionLast = iSection;
    if (iSection >= FirstDetail && iSection <= LastGroupFooter) {
        IsNewPage = false;
        fPageHasData = true;
    }
    if (OnAfterSection) {
        OnAfterSection(this, iSection);
        CompileStrings(true);
    }
}

bool TnrwReport::PrintPendingMemos() {
    // Continuations belong to no section, so the page advances by their own height alone.
    fDynamicHeight = 0;
    fSectionHeight = 0;
    fSectionPosition = 0;
    FTemMaisMemo = false;
    bool Result = false;
    const TnpqSection* FirstGroup = FSections[FirstGroupHeader];
    for (Integer I = 0; I < ObjectCount(); ++I) {
        TnpqObject* Item = FObjects[static_cast<std::size_t>(I)];
        auto* Label = dynamic_cast<TnpqLabel*>(Item);
        auto* Rich = dynamic_cast<TnpqRichText*>(Item);
        // A memo or rich text cut on an earlier page goes on here.
        const auto Pending = [&] {
            return (Label != nullptr && Label->MemoStart != -1) || (Rich != nullptr && Rich->PageStart != -1);
        };
        if (!Pending()) {
            continue;
        }
        // Top is the designed position, which later pages use again; the guard below restores it
        // even if saving throws.
        const Integer SavedTop = Item->Top();
        if (InicioMemoPendente != -1) {
            Item->SetTop(InicioMemoPendente);
        } else if (FirstGroup->IsActive) {
            Item->SetTop(GetSectionTop(FirstGroupHeader));
        }
        const auto Restore = qScopeGuard([Item, SavedTop] { Item->SetTop(SavedTop); });
        if (Label != nullptr) {
            SaveLabel(Label);
        } else {
            SaveRichText(Rich);
        }
        // Saving resets the start mark to -1 once the text is finished; one still set means a
        // further page is needed.
        if (Pending()) {
            FTemMaisMemo = true;
        }
        Result = true;
    }
    PagePoint.Y += fDynamicHeight;
    if (Result) {
        IsNewPage = false;
        fPageHasData = true;
    }
    // True makes RunPages skip the headers and the detail for the current record, whose text was
    // just continued, and move to the next one.
    return Result;
}

bool TnrwReport::ShowProgress(Integer iCount, Integer iTotal) {
    // An odd percentage only lets events run, at every tenth record, and returns false; an even
    // one updates the preview and returns its answer. A total of zero or less gives 0, which is
    // even, so it reaches the preview.
    const Int64 Percent = iTotal > 0 ? rtl::Round(double(iCount) / double(iTotal) * 100.0) : 0;
    bool Result = false;
    if (Percent % 2 != 0) {
        if (iCount % 10 == 0) {
            rtl::Application().ProcessMessages();
        }
    } else if (Preview() != nullptr) {
        // The percentage can exceed an Integer when the total is far too small, so it is limited
        // before the cast.
        const auto Shown = static_cast<Integer>(std::clamp<Int64>(Percent, -0x7FFFFFFF, 0x7FFFFFFF));
        Result = Preview()->UpdateStatus(QStringLiteral("Processando %1%").arg(Shown), 0, 0, Shown);
    }
    // Such a count has run far past its total, for example 1100 of 200, which is 550%.
    if (Percent > 500) {
        throw Exception(QStringLiteral("Progresso maior que 500%"));
    }
    return Result;
}
