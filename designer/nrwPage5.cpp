/*
 * Turns a list of chosen fields into labels on the design surface, with optional caption labels,
 * through a six-page wizard. Execute reuses one form per surface and FormShow resets the field
 * choice and the section lists; SetPage then moves between pages, and Finish does the work after
 * the last one. Finish first builds one entry per selected field, has nrwPage5::LayOut compute
 * relative positions and the height needed, resizes the target sections and then places the
 * labels. The index order of several combo and radio items is tied to arrays and enums used in
 * Finish, so items can't be reordered on their own.
 */
#include "designer/nrwPage5.h"

#include <algorithm>

#include "designer/nrwFormParts.h"
#include "designer/nrwPage1.h"
#include "designer/nrwPage2.h"
#include "platform/os/Keys.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TfrmnrwAddObjets) {}

namespace {
using nrwFormParts::Put;
constexpr Integer LabelHeight = 18;
constexpr Integer MaxWidth = 300;
constexpr Integer UnknownWidth = 30;

void Error(const QString& Text) { npqUtil::ShowMessageDlg(Text, mtError, TMsgDlgButtons{mbOK}); }

TRadioGroup* Group(TWinControl* Parent, TComponent* Owner, const char* Name, const QString& Caption, TRect B,
                   const QStringList& Items, Integer Chosen) {
    auto* G = Put<TRadioGroup>(Parent, Owner, Name, Caption, B);
    for (const QString& S : Items) {
        G->Items()->Add(S);
    }
    // Chosen is an index into Items, so it is set after the items are in.
    G->SetItemIndex(Chosen);
    return G;
}
}  // namespace

namespace nrwPage5 {

// Gives the entries positions relative to a base that the caller adds, and returns how many were
// placed. X, CapY and FldY are running positions: X the next left edge, CapY and FldY the tops for
// the next caption and field. On return CapY and FldY hold the heights needed for captions and
// fields instead. With Stop set, a horizontal layout ends at the first entry that doesn't fit; the
// entries behind it keep their old positions and must not be used.
Integer LayOut(std::vector<TnrwWizardEntry>& Entries, const TLayoutOptions& O, Integer& CapY, Integer& FldY) {
    const Integer Sep = O.Sep;
    Integer X = 0, MaxCapW = 0, MaxFldW = 0;
    CapY = 0;
    FldY = 0;
    // The widest caption and field are needed up front, since AlignMax lines up the column by
    // them.
    for (const TnrwWizardEntry& E : Entries) {
        MaxCapW = std::max(MaxCapW, E.Cap.vWidth);
        MaxFldW = std::max(MaxFldW, E.Fld.vWidth);
    }
    Integer Done = 0;
    // Done grows together with k, on continue as well, but not on break, so it ends as the number
    // of entries placed.
    for (std::size_t k = 0; k < Entries.size(); ++k, ++Done) {
        TFI& c = Entries[k].Cap;
        TFI& f = Entries[k].Fld;
        // Shift of a caption above or below its field. For a field 100 wide and a caption 40 wide
        // it is 0 for left, 30 for middle and 60 for right. Finish never makes a caption wider
        // than its field, which keeps this from going negative.
        const Integer Off = O.Side == capLeft ? 0 : O.Side == capMiddle ? (f.vWidth - c.vWidth) / 2 : f.vWidth - c.vWidth;
        if (!O.Captions) {
            if (O.Horizontal) {
                // Example with Avail 250, Sep 2 and three fields 100 wide and 18 high: the lefts
                // are 0 and 102, then 204 + 100 exceeds 250, so the third starts a new row at left
                // 0, top 20. With Stop it would be dropped and Done would be 2.
                if (X + f.vWidth > O.Avail) {
                    if (O.Stop) {
                        break;
                    }
                    X = 0;
                    FldY += f.vHeight + Sep;
                }
                f.vLeft = X;
                f.vTop = FldY;
                X += f.vWidth + Sep;
            } else {
                f.vLeft = X;
                f.vTop = FldY;
                FldY = f.vTop + f.vHeight + Sep;
            }
            continue;
        }
        if (O.Horizontal) {
            if (O.Vertical == capCenter) {
                // Caption and field sit side by side and wrap as a pair, so the test takes both
                // widths and both separations, the trailing one included.
                if (X + f.vWidth + Sep + c.vWidth + Sep > O.Avail) {
                    if (O.Stop) {
                        break;
                    }
                    X = 0;
                    FldY += f.vHeight + Sep;
                    CapY += c.vHeight + Sep;
                }
                if (O.Side == capLeft) {
                    c.vLeft = X;
                    f.vLeft = X + c.vWidth + Sep;
                    X = f.vLeft + f.vWidth + Sep;
                } else if (O.Side == capRight) {
                    c.vLeft = X + f.vWidth + Sep;
                    f.vLeft = X;
                    X = c.vLeft + c.vWidth + Sep;
                }
                c.vTop = CapY;
                f.vTop = FldY;
                continue;
            }
            // In a shared section the first row of captions and the first row of fields must not
            // overlap, so whichever goes below starts one object lower: at 18 + 2 = 20 for height
            // 18 and Sep 2. In separate sections both start at 0.
            if (k == 0 && O.Same) {
                (O.Vertical == capTop ? FldY : CapY) = (O.Vertical == capTop ? c.vHeight : f.vHeight) + Sep;
            }
            if (X + f.vWidth > O.Avail) {
                if (O.Stop) {
                    break;
                }
                X = 0;
                // In a shared section a new row has to clear a caption row and a field row: 18 + 2
                // + 18 + 2 = 40. Captions on top then go from 0 to 40 and their fields from 20 to
                // 60. In separate sections one row, 20, is enough.
                const Integer Grow = O.Same ? f.vHeight + Sep + c.vHeight + Sep : f.vHeight + Sep;
                FldY += Grow;
                CapY += Grow;
            }
            c.vLeft = X + Off;
            c.vTop = CapY;
            f.vLeft = X;
            f.vTop = FldY;
            X = f.vLeft + f.vWidth + Sep;
            continue;
        }
        // One column.
        if (O.Vertical == capCenter) {
            if (O.Side == capLeft) {
                // AlignMax pushes captions to the right edge of the caption column and starts the
                // fields at one common left. With the widest caption 80, this one 50 and Sep 2,
                // the caption goes to 30 and the field to 82; without AlignMax they go to 0 and
                // 52.
                c.vLeft = O.AlignMax ? X + MaxCapW - c.vWidth : X;
                f.vLeft = O.AlignMax ? X + MaxCapW + Sep : X + c.vWidth + Sep;
            } else if (O.Side == capRight) {
                // Mirror case: with the widest field 100, this one 60 and Sep 2, AlignMax puts the
                // field at 40, ending at 100, and the caption at 102.
                c.vLeft = O.AlignMax ? X + MaxFldW + Sep : X + f.vWidth + Sep;
                f.vLeft = O.AlignMax ? X + MaxFldW - f.vWidth : X;
            }
            c.vTop = CapY;
            f.vTop = FldY;
            FldY += f.vHeight + Sep;
            CapY += c.vHeight + Sep;
            continue;
        }
        if (k == 0 && O.Same) {
            (O.Vertical == capTop ? FldY : CapY) = (O.Vertical == capTop ? c.vHeight : f.vHeight) + Sep;
        }
        c.vLeft = X + Off;
        c.vTop = CapY;
        f.vLeft = X;
        f.vTop = FldY;
        // Captions and fields alternate in one section, so both tops move on by a whole pair; in
        // two sections each column advances by its own height.
        if (O.Same) {
            CapY += c.vHeight + Sep + f.vHeight + Sep;
            FldY += c.vHeight + Sep + f.vHeight + Sep;
        } else {
            CapY += c.vHeight + Sep;
            FldY += f.vHeight + Sep;
        }
    }
    // The running tops aren't the heights, as in a horizontal layout they still point at the
    // current row. The bottom of the last placed entry plus Sep is used: two stacked pairs of
    // height 18 with captions on top and Sep 2 end with the field at 60, so FldY becomes 80.
    if (Done > 0) {
        const TnrwWizardEntry& Last = Entries[static_cast<std::size_t>(Done - 1)];
        CapY = Last.Cap.vTop + Last.Cap.vHeight + Sep;
        FldY = Last.Fld.vTop + Last.Fld.vHeight + Sep;
    }
    return Done;
}

}  // namespace nrwPage5

TfrmnrwAddObjets::TfrmnrwAddObjets(TComponent* AOwner) : TnrwWizardForm(AOwner) {
    SetName(QStringLiteral("frmnrwAddObjets"));
    SetCaption(QStringLiteral("Assistente de Leiaute"));

    PageControl1 = Put<TPageControl>(this, this, "PageControl1", QString(), TRect(56, 8, 512, 280));
    TTabSheet* P[6];
    const char* Captions[] = {"Fields", "Layout", "Alignment", "Cap Pos", "Section", "Others"};
    for (Integer i = 0; i < 6; ++i) {
        P[i] = new TTabSheet(this);
        P[i]->SetPageControl(PageControl1);
        P[i]->SetCaption(QString::fromLatin1(Captions[i]));
        // Hidden tabs leave page changes to the wizard's buttons, so the checks in cmdNextClick
        // and the page skipping in SetPage can't be passed by with a click on a tab.
        P[i]->SetTabVisible(false);
    }
    // Fields
    labGroup1 =
        Put<TLabel>(P[0], this, "labGroup1", QStringLiteral("Selecione os Campos para o leiaute"), TRect(8, 4, 440, 20));
    labCalculate = Put<TLabel>(P[0], this, "labCalculate", QStringLiteral("&Campo Calculado"), TRect(8, 28, 120, 44));
    cmbCalculate = Put<TComboBox>(P[0], this, "cmbCalculate", QString(), TRect(124, 24, 260, 46));
    cmbCalculate->SetStyle(csDropDownList);
    // The order must match Keywords in Finish, where the index of the item picks the function;
    // index 0 means none.
    for (const char* S : {"Nenhum", "Soma", "Contar", "Mínimo", "Máximo", "Média"}) {
        cmbCalculate->Items()->Add(QString::fromUtf8(S));
    }
    cmbCalculate->SetItemIndex(0);
    cmbCalculate->SetHint(QStringLiteral("Place field in a function"));
    labGroup3 = Put<TLabel>(P[0], this, "labGroup3", QStringLiteral("Campos disponível"), TRect(8, 52, 180, 68));
    labGroup4 = Put<TLabel>(P[0], this, "labGroup4", QStringLiteral("Campos selecionados"), TRect(256, 52, 440, 68));
    BuildLists(P[0], 70);
    // Layout
    Label1 = Put<TLabel>(P[1], this, "Label1", QStringLiteral("Layout type"), TRect(8, 4, 440, 20));
    rbtnHorizontal = Put<TRadioButton>(P[1], this, "rbtnHorizontal", QStringLiteral("Horizontal"), TRect(16, 28, 200, 46));
    rbtnVertical = Put<TRadioButton>(P[1], this, "rbtnVertical", QStringLiteral("vetical"), TRect(16, 50, 200, 68));
    rbtnHorizontal->SetChecked(true);
    chkCaption = Put<TCheckBox>(P[1], this, "chkCaption", QStringLiteral("Etiqueta automática campos"),
                                TRect(16, 80, 300, 98));
    chkCaption->SetHint(QStringLiteral("Adicione uma etiqueta e objeto de campo"));
    chkCaption->SetChecked(true);
    Label7 = Put<TLabel>(P[1], this, "Label7", QStringLiteral("Space between"), TRect(16, 112, 120, 128));
    edtSep = Put<TEdit>(P[1], this, "edtSep", QString(), TRect(124, 108, 180, 130));
    edtSep->SetText(QStringLiteral("2"));
    edtSep->OnKeyPress = MakeEvent(this, &TfrmnrwAddObjets::edtSepKeyPress);
    // Alignment
    const QStringList Aligns = {QStringLiteral("Default"), QStringLiteral("Left"), QStringLiteral("Right"),
                                QStringLiteral("Center"), QStringLiteral("Justification")};
    Label2 = Put<TLabel>(P[2], this, "Label2", QStringLiteral("Alignments"), TRect(8, 4, 440, 20));
    // Item 0 keeps the field's own alignment; Finish turns the others into an alignment value by
    // subtracting 1.
    rgFields = Group(P[2], this, "rgFields", QStringLiteral("Fields"), TRect(8, 28, 200, 170), Aligns, 0);
    rgCaptions = Group(P[2], this, "rgCaptions", QStringLiteral("Captions"), TRect(216, 28, 408, 170), Aligns, 0);
    // Cap Pos
    Label3 = Put<TLabel>(P[3], this, "Label3", QStringLiteral("Captions position"), TRect(8, 4, 440, 20));
    // Finish casts the item index of this group and of rgHorizontal straight to TCapVertical and
    // TCapHorizontal, so the items must stay in the order of those enums.
    rgVertical = Group(P[3], this, "rgVertical", QStringLiteral("Vertical"), TRect(8, 28, 200, 130),
                       {QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")}, 0);
    rgHorizontal = Group(P[3], this, "rgHorizontal", QStringLiteral("Horizontal"), TRect(216, 28, 408, 130),
                         {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, 0);
    cbxAlignMax = Put<TCheckBox>(P[3], this, "cbxAlignMax", QStringLiteral("Align Max?"), TRect(8, 140, 200, 158));
    rgVertical->OnClick = MakeEvent(this, &TfrmnrwAddObjets::rgVerticalClick);
    // The item index was set before the handler was attached, so the handler is called once to
    // bring the dependent controls in line.
    rgVerticalClick(rgVertical);
    // Section
    Label4 = Put<TLabel>(P[4], this, "Label4", QStringLiteral("Section"), TRect(8, 4, 440, 20));
    Label5 = Put<TLabel>(P[4], this, "Label5", QStringLiteral("Captions"), TRect(16, 32, 100, 48));
    cbxCaptions = Put<TComboBox>(P[4], this, "cbxCaptions", QString(), TRect(104, 28, 360, 50));
    cbxCaptions->SetStyle(csDropDownList);
    Label6 = Put<TLabel>(P[4], this, "Label6", QStringLiteral("Fields"), TRect(16, 64, 100, 80));
    cbxFields = Put<TComboBox>(P[4], this, "cbxFields", QString(), TRect(104, 60, 360, 82));
    cbxFields->SetStyle(csDropDownList);
    // Others
    labDetail1 =
        Put<TLabel>(P[5], this, "labDetail1", QStringLiteral("Opções da adição de objetos"), TRect(8, 4, 440, 20));
    chkErase = Put<TCheckBox>(P[5], this, "chkErase", QStringLiteral("Apagar objetos existentes?"),
                              TRect(16, 28, 300, 46));
    chkErase->SetChecked(true);
    rgSatured = Group(P[5], this, "rgSatured", QStringLiteral("When it saturates?"), TRect(16, 56, 200, 130),
                      {QStringLiteral("Stop"), QStringLiteral("Break")}, 1);

    OnShow = MakeEvent(this, &TfrmnrwAddObjets::FormShow);
}

// The form is found by its component name among those the surface owns, so the name set in the
// constructor must not change. As it is reused, options such as separation and alignment carry
// over to the next run, while the available fields are loaded afresh.
void TfrmnrwAddObjets::Execute(TnrwLayout& Layout) {
    auto* F = dynamic_cast<TfrmnrwAddObjets*>(Layout.FindComponent(QStringLiteral("frmnrwAddObjets")));
    if (F == nullptr) {
        F = new TfrmnrwAddObjets(&Layout);
    }
    F->Layout = &Layout;
    Layout.LoadFields(u'F', F->srcList);
    F->ShowModal();
}

void TfrmnrwAddObjets::FormShow(TObject*) {
    PageControl1->SetActivePageIndex(0);
    IconCaption = QStringLiteral("Selecionar Campos");
    cmdNext->SetCaption(QStringLiteral("&Próximo >"));
    dstList->Items()->Clear();
    SetButtons();
    // fSlots runs parallel to the items of both section combos. Entry 0 is the blank item and maps
    // to -1; with sections in slots 0 and 5 it becomes {-1, 0, 5}, so item 2 means slot 5.
    fSlots.assign(1, -1);
    cbxCaptions->Items()->Clear();
    cbxFields->Items()->Clear();
    cbxCaptions->Items()->Add(QString());
    cbxFields->Items()->Add(QString());
    for (Integer i = 0; Layout != nullptr && i < TnrwLayout::SlotCount; ++i) {
        if (Layout->Sections[static_cast<std::size_t>(i)].Section != nullptr) {
            fSlots.push_back(i);
            cbxCaptions->Items()->Add(Layout->GetSectionDesc(i));
            cbxFields->Items()->Add(Layout->GetSectionDesc(i));
        }
    }
    cbxCaptions->SetItemIndex(-1);
    cbxFields->SetItemIndex(-1);
    pntIcon->Invalidate();
}

// Step is +1 or -1, and callers make sure that a page exists in that direction. Pages with Tag 1
// are passed over: without captions, Next goes from page 2 to 4 and Back from 4 to 2. The first
// and last pages end the search whatever their Tag.
void TfrmnrwAddObjets::SetPage(Integer Step) {
    Integer Page = PageControl1->ActivePageIndex() + Step;
    while (Page > 0 && Page < PageControl1->PageCount() - 1 && PageControl1->Pages(Page)->Tag() == 1) {
        Page += Step;
    }
    PageControl1->SetActivePageIndex(Page);
    cmdNext->SetCaption(Page == PageControl1->PageCount() - 1 ? QStringLiteral("&Finalizar")
                                                               : QStringLiteral("&Próximo >"));
    pntIcon->Invalidate();
}

void TfrmnrwAddObjets::cmdBackClick(TObject*) {
    if (PageControl1->ActivePageIndex() > 0) {
        SetPage(-1);
    }
}

bool TfrmnrwAddObjets::SepValue(Integer& Sep) const {
    if (!rtl::TryStrToInt(edtSep->Text().trimmed(), Sep)) {
        Error(QStringLiteral("Erro: Informe o espaço entre os objetos."));
        return false;
    }
    return true;
}

void TfrmnrwAddObjets::cmdNextClick(TObject*) {
    const Integer Page = PageControl1->ActivePageIndex();
    if (Page == 0 && dstList->Items()->Count() == 0) {
        Error(QStringLiteral("Erro: Selecione um ou mais campos antes de apertar Próximo."));
        return;
    }
    // The choices made on page 1 decide what later pages offer, so they are passed on when leaving
    // it: without captions the position page is marked to be skipped and the caption alignment and
    // section are shut off.
    if (Page == 1) {
        Integer Sep = 0;
        if (!SepValue(Sep)) {
            return;
        }
        const bool Captions = chkCaption->Checked();
        rgCaptions->SetVisible(Captions);
        PageControl1->Pages(3)->SetTag(Captions ? 0 : 1);
        Label5->SetEnabled(Captions);
        cbxCaptions->SetEnabled(Captions);
    }
    if (Page != PageControl1->PageCount() - 1) {
        SetPage(+1);
        return;
    }
    Finish();
}

// Returns -1 for no selection as well as for the blank item; Finish takes -1 as "no section" and
// keeps its fixed base.
Integer TfrmnrwAddObjets::SlotOf(const TComboBox* Box) const {
    const Integer i = Box->ItemIndex();
    return i > 0 && i < static_cast<Integer>(fSlots.size()) ? fSlots[static_cast<std::size_t>(i)] : -1;
}

void TfrmnrwAddObjets::Finish() {
    Integer Sep = 0;
    // Checked before the erase step: a bad separation leaves the page as it was.
    if (!SepValue(Sep) || Layout == nullptr) {
        return;
    }
    TnrwLayout& L = *Layout;
    if (chkErase->Checked()) {
        // The surface's delete question is switched off for this one pass, as chkErase already
        // carries the user's choice. Everything is selected first because the delete scan works on
        // the selection.
        L.ShowAskDeleteSelectedObjects = false;
        L.ScanControls(nullptr, nrwScanSelectAll);
        L.ScanControls(nullptr, nrwScanDeleteControls);
        L.ShowAskDeleteSelectedObjects = true;
    } else {
        L.ScanControls(nullptr, nrwScanSelectNone);
    }
    L.PointerDown();
    // Stays off while the labels are placed and is switched on again at the end; a new return in
    // between would leave the surface without it.
    L.ShowCheckNameError = false;

    const bool Captions = chkCaption->Checked();
    const Integer Left = L.MarginPixels(L.MarginLeft());
    nrwPage5::TLayoutOptions O;
    O.Captions = Captions;
    O.Horizontal = rbtnHorizontal->Checked();
    O.Sep = Sep;
    O.Vertical = static_cast<nrwPage5::TCapVertical>(std::max(0, rgVertical->ItemIndex()));
    O.Side = static_cast<nrwPage5::TCapHorizontal>(std::max(0, rgHorizontal->ItemIndex()));
    O.AlignMax = cbxAlignMax->Checked();
    O.Stop = rgSatured->ItemIndex() == 0;
    // Width left between the margins. LayOut works from 0, and Left is added when the labels are
    // placed.
    O.Avail = (L.PagePanel()->Width() - L.MarginPixels(L.MarginRight()) + 1) - Left;

    static const char* const Keywords[] = {"", "@Sum", "@Count", "@Min", "@Max", "@Avg"};
    std::vector<TnrwWizardEntry> Entries;
    for (Integer i = 0; i < dstList->Items()->Count(); ++i) {
        const QString Entry = dstList->Items()->Strings(i);
        QString Field = Entry;
        Integer Function = 0;
        // Takes apart what IncludedText put together: "Soma Preco" gives Function 1 and Field
        // "Preco", and later the caption "@Sum([Preco])". An unknown first word counts as no
        // function.
        const Integer Blank = Entry.indexOf(u' ');
        if (Blank >= 0) {
            Function = std::max(0, cmbCalculate->Items()->IndexOf(Entry.left(Blank)));
            Field = Entry.mid(Blank + 1);
        }
        TnpqAlignment A = npqaLeftJustify;
        QString Caption;
        Integer Width = 0;
        Byte Align = 255;
        if (L.GetACWByField(Field, A, Caption, Width)) {
            Align = static_cast<Byte>(A);
        } else {
            Caption = Field;
            Width = UnknownWidth;
        }
        const Integer W = npqUtil::IntMin(MaxWidth, Width);
        // Example: item 3, Center, gives 2. Item 0 gives the field's own alignment, or 255 if the
        // surface couldn't supply one.
        auto Chosen = [Align](const TRadioGroup* G) {
            return G->ItemIndex() <= 0 ? Align : static_cast<Byte>(G->ItemIndex() - 1);
        };
        TnrwWizardEntry E;
        if (Captions) {
            E.Cap.vName = Field + QStringLiteral(" Legenda");
            E.Cap.vCaption = Caption;
            E.Cap.vHeight = LabelHeight;
            // Wide enough for the text plus three characters, but capped at the field's width W,
            // which itself is at most 300.
            E.Cap.vWidth = npqUtil::IntMin(L.CharsToPixels(static_cast<Integer>(Caption.length()) + 3), W);
            E.Cap._AAlignment = Chosen(rgCaptions);
        }
        E.Fld.vName = Field;
        E.Fld.vCaption = Function == 0 ? u'[' + Field + u']'
                                       : QString::fromLatin1(Keywords[Function]) + QStringLiteral("([") + Field +
                                             QStringLiteral("])");
        E.Fld.vHeight = LabelHeight;
        E.Fld.vWidth = W;
        E.Fld._AAlignment = Chosen(rgFields);
        Entries.push_back(E);
    }

    const Integer FldSection = SlotOf(cbxFields);
    Integer CapSection = -1;
    if (Captions) {
        // Equal indexes mean the same section, including the case where neither combo has a
        // selection; both then end up as -1 and O.Same holds, so captions and fields share the
        // base 10.
        CapSection = cbxCaptions->ItemIndex() == cbxFields->ItemIndex() ? FldSection : SlotOf(cbxCaptions);
    }
    O.Same = CapSection == FldSection;
    Integer CapBase = 10, FldBase = 10, CapY = 0, FldY = 0;
    const Integer Done = nrwPage5::LayOut(Entries, O, CapY, FldY);
    if (Done > 0) {
        // Resizes a section to Height by handing MoveSections its present bottom in fStartMouse.Y
        // and the wanted one in fRect.Top: a top of 100 and a height of 80 give 180.
        auto Fit = [&L](Integer Slot, Integer Height) {
            L.fStartMouse.Y = L.GetSectionBottom(Slot);
            L.fRect.Top = L.GetSectionTop(Slot) + Height;
            L.MoveSections();
            L.FramePaint(nullptr);
        };
        if (Captions && CapSection != -1) {
            if (O.Same) {
                FldBase = L.GetSectionTop(FldSection);
                Fit(FldSection, FldY);
                CapBase = FldBase;
            } else if (FldSection == -1) {
                CapBase = L.GetSectionTop(CapSection);
                Fit(CapSection, CapY);
            } else {
                // The upper section is fitted first. Both tops are read after the two calls, since
                // resizing one section can move the other and the labels need the final positions.
                const bool CapFirst = L.GetSectionTop(CapSection) < L.GetSectionTop(FldSection);
                if (CapFirst) {
                    Fit(CapSection, CapY);
                    Fit(FldSection, FldY);
                } else {
                    Fit(FldSection, FldY);
                    Fit(CapSection, CapY);
                }
                CapBase = L.GetSectionTop(CapSection);
                FldBase = L.GetSectionTop(FldSection);
            }
        } else if (!Captions && FldSection != -1) {
            FldBase = L.GetSectionTop(FldSection);
            Fit(FldSection, FldY);
        }
        auto S = [](Integer n) { return npqUtil::ScaleToScreen(n); };
        // Runs to Done rather than to the end of Entries, so fields dropped by Stop get no label.
        for (Integer k = 0; k < Done; ++k) {
            const TnrwWizardEntry& E = Entries[static_cast<std::size_t>(k)];
            if (Captions) {
                // Set before each label because captions are bold and fields plain, and the two
                // alternate.
                L.EditDefaultFont(Font()->Name(), Font()->Size(), TFontStyles{fsBold}, Font()->Color());
                L.PlaceLabel(E.Cap.vName, E.Cap.vCaption, S(Left + E.Cap.vLeft), S(CapBase + E.Cap.vTop),
                             S(E.Cap.vHeight), S(E.Cap.vWidth), E.Cap._AAlignment);
            }
            L.EditDefaultFont(Font()->Name(), Font()->Size(), TFontStyles{}, Font()->Color());
            L.PlaceLabel(E.Fld.vName, E.Fld.vCaption, S(Left + E.Fld.vLeft), S(FldBase + E.Fld.vTop),
                         S(E.Fld.vHeight), S(E.Fld.vWidth), E.Fld._AAlignment);
        }
    }
    // An open designer form has to learn of the new names and the changed selection; without one
    // there is nothing to refresh.
    if (L.Designer() != nrwDesignerClose && L.DesignerForm() != nullptr) {
        TfrmnrwDesign* D = L.DesignerForm();
        D->LoadNames();
        D->SetSelectedCount(L.SelectedCount());
        D->SetSelectedObject(L.GetActiveControl());
    }
    L.ShowCheckNameError = true;
    SetModalResult(mrOk);
}

// Builds the list text, such as "Soma Preco", from the function chosen at that moment.
// ExcludedText undoes it by cutting through the first blank, and Finish splits at the same place,
// so the three must agree on the separator.
QString TfrmnrwAddObjets::IncludedText(const QString& Text) const {
    const Integer Function = cmbCalculate->ItemIndex();
    return Function > 0 ? cmbCalculate->Items()->Strings(Function) + u' ' + Text : Text;
}

QString TfrmnrwAddObjets::ExcludedText(const QString& Text) const {
    const Integer Blank = Text.indexOf(u' ');
    return Blank >= 0 ? Text.mid(Blank + 1) : Text;
}

// With captions centered vertically LayOut puts them beside the field, left or right, so the
// middle choice is disabled. AlignMax is read just in that case, hence the opposite state.
void TfrmnrwAddObjets::rgVerticalClick(TObject*) {
    const bool Center = rgVertical->ItemIndex() == 1;
    rgHorizontal->Buttons(1)->SetEnabled(!Center);
    cbxAlignMax->SetEnabled(Center);
}

void TfrmnrwAddObjets::edtSepKeyPress(TObject*, QChar& Key) {
    // Lets digits and backspace (8) through and drops other keys by zeroing them, which also rules
    // out typing a minus sign. An empty box is still possible, so SepValue has to check the text
    // again.
    if (!(Key >= u'0' && Key <= u'9') && Key != QChar(8)) {
        Key = QChar(0);
    }
}
