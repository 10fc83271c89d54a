/*
 * A four-page modal wizard that adds report, page, group and detail sections to a layout. Execute
 * finds or creates the form and fills the source field list, and FormShow then resets the choices
 * and counts the sections already in place. The Back and Next handlers move through Step, which
 * passes over pages whose section kinds are not ticked, and each arrival goes through ShowPage,
 * which refreshes the texts. The check boxes, the detail spin box and the chosen field list hold
 * the whole state until Finish, so the layout gains no sections before the last page is confirmed.
 */
#include "designer/nrwPage3.h"

#include <cmath>

#include "core/nUtil/Numeros.h"
#include "platform/rtl/Exceptions.h"
#include "designer/nrwFormParts.h"
#include "designer/nrwPage1.h"
#include "designer/nrwPage2.h"
#include "platform/os/Keys.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/npqCtrls.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TfrmnrwAddSection) {}

namespace {
using nrwFormParts::Put;
constexpr Integer HelpContext = 74;
// Zero-based index of the confirmation page. It has to agree with the number of tab sheets built
// in the constructor, because both the button caption and the jump to Finish depend on it.
constexpr Integer LastPage = 3;

void Error(const QString& Text) { npqUtil::ShowMessageDlg(Text, mtError, TMsgDlgButtons{mbOK}); }

// Counts the occupied slots from From to To, both ends included. A slot is occupied when its
// Section pointer is set, so the range 2 to 7 yields at most 6.
Integer ActiveIn(const TnrwLayout& L, Integer From, Integer To) {
    Integer n = 0;
    for (Integer i = From; i <= To; ++i) {
        n += L.Sections[static_cast<std::size_t>(i)].Section != nullptr ? 1 : 0;
    }
    return n;
}

// "s" unless the count is one.
QString Plural(Integer n) { return n != 1 ? QStringLiteral("s") : QString(); }
}  // namespace

// Builds all four pages once. Labels created with an empty text here (labDetail2, labGroup2,
// labFinish1 and the four message lines) depend on the current counts or choices and are filled
// when their page is shown.
TfrmnrwAddSection::TfrmnrwAddSection(TComponent* AOwner) : TnrwWizardForm(AOwner) {
    SetName(QStringLiteral("frmnrwAddSection"));
    SetCaption(QStringLiteral("Construtor de seções"));

    nbkLayout = Put<TPageControl>(this, this, "nbkLayout", QString(), TRect(56, 8, 512, 280));
    // The index in P is the page number used by Step, ShowPage and nbkLayoutPageChanged: 0 choice
    // of sections, 1 details, 2 groups, 3 confirmation.
    TTabSheet* P[4];
    for (Integer i = 0; i < 4; ++i) {
        P[i] = new TTabSheet(this);
        P[i]->SetPageControl(nbkLayout);
        // With the tabs hidden the user cannot jump to a page directly, so the checks in
        // cmdNextClick are met on the way forward.
        P[i]->SetTabVisible(false);
    }
    Label8 = Put<TLabel>(P[0], this, "Label8", QStringLiteral("Adicionar Seções"), TRect(8, 4, 440, 20));
    Label1 = Put<TLabel>(P[0], this, "Label1",
                         QStringLiteral("Relatórios são construídos com seções em uma página. Cada seção imprime "
                                        "dados de unico modos."),
                         TRect(8, 24, 440, 52));
    Label1->SetWordWrap(true);
    Label2 = Put<TLabel>(P[0], this, "Label2",
                         QStringLiteral("Seções cinzas já são ativas no relatório atual, e não pode ser "
                                        "adicionadas novamente."),
                         TRect(8, 56, 440, 84));
    Label2->SetWordWrap(true);
    Label3 = Put<TLabel>(P[0], this, "Label3",
                         QStringLiteral("Confira uma ou mais seções para adicionar ao relatório atual."),
                         TRect(8, 88, 440, 104));
    // One row of the first page. Box points to the form's member, so the loop below can store the
    // new check box in it.
    struct TBand {
        TCheckBox** Box;
        const char* Name;
        const char* Caption;
        TColor Color;
    };
    const TBand Bands[] = {
        {&chkReportHeader, "chkReportHeader", "Cabeçalho de Relatório", clPurple},
        {&chkPageHeader, "chkPageHeader", "Cabeçalho de Página", clTeal},
        {&chkGroupHeader, "chkGroupHeader", "Cabeçalho de Grupo", clNavy},
        {&chkDetailSection, "chkDetailSection", "Seção Detalhe", clMaroon},
        {&chkGroupFooter, "chkGroupFooter", "Rodapé de Grupo", clNavy},
        {&chkPageFooter, "chkPageFooter", "Rodapé de Página", clTeal},
        {&chkReportFooter, "chkReportFooter", "Rodapé de Relatório", clPurple},
    };
    // The page picture: one coloured band beside each check box.
    Integer Y = 112;
    for (const TBand& B : Bands) {
        auto* Band = Put<TShape>(P[0], this, "", QString(), TRect(16, Y + 2, 40, Y + 16));
        // The shape takes the check box's name with its first three letters exchanged:
        // chkPageHeader gives shpPageHeader. This keeps component names distinct within the form.
        Band->SetName(QString::fromLatin1(B.Name).replace(0, 3, QStringLiteral("shp")));
        Band->Brush()->SetColor(B.Color);
        *B.Box = Put<TCheckBox>(P[0], this, B.Name, QString::fromUtf8(B.Caption), TRect(48, Y, 300, Y + 18));
        Y += 20;
    }

    labDetail1 = Put<TLabel>(P[1], this, "labDetail1", QStringLiteral("Adicionar Seções de Detalhe"),
                             TRect(8, 4, 440, 20));
    labDetail2 = Put<TLabel>(P[1], this, "labDetail2", QString(), TRect(8, 24, 440, 52));
    labDetail2->SetWordWrap(true);
    labDetail3 = Put<TLabel>(P[1], this, "labDetail3",
                             QStringLiteral("São usadas seções de detalhe múltiplas para empilhar duração variável "
                                            "objeta, como memorandos e linhas de verticais."),
                             TRect(8, 56, 440, 84));
    labDetail3->SetWordWrap(true);
    labDetail5 = Put<TLabel>(P[1], this, "labDetail5",
                             QStringLiteral("Adicionar o número seguinte de seções de detalhe:"), TRect(8, 96, 300, 112));
    spnDetail = Put<TnpqSpinEdit>(P[1], this, "spnDetail", QString(), TRect(304, 92, 360, 114));
    spnDetail->SetIncrement(1);

    labGroup1 = Put<TLabel>(P[2], this, "labGroup1", QStringLiteral("Selecionar os Campos para o grupo"),
                            TRect(8, 4, 440, 20));
    labGroup2 = Put<TLabel>(P[2], this, "labGroup2", QString(), TRect(8, 24, 440, 40));
    Label5 = Put<TLabel>(P[2], this, "Label5", QStringLiteral("Selecionar os campos abaixo para adicionar aos Grupos."),
                         TRect(8, 44, 440, 60));
    labGroup3 = Put<TLabel>(P[2], this, "labGroup3", QStringLiteral("Campos disponível"), TRect(8, 64, 180, 80));
    labGroup4 = Put<TLabel>(P[2], this, "labGroup4", QStringLiteral("Campos selecionados"), TRect(256, 64, 440, 80));
    // The field lists of the group page: srcList is filled by Execute, and dstList holds the
    // chosen fields that Finish turns into groups.
    BuildLists(P[2], 82);

    Label15 = Put<TLabel>(P[3], this, "Label15", QStringLiteral("Confirmar Escolhas"), TRect(8, 4, 440, 20));
    labFinish1 = Put<TLabel>(P[3], this, "labFinish1", QString(), TRect(8, 28, 440, 44));
    TLabel** Lines[] = {&labMessage1, &labMessage2, &labMessage3, &labMessage4};
    const char* LineNames[] = {"labMessage1", "labMessage2", "labMessage3", "labMessage4"};
    for (Integer i = 0; i < 4; ++i) {
        *Lines[i] = Put<TLabel>(P[3], this, LineNames[i], QString(), TRect(24, 52 + 20 * i, 440, 68 + 20 * i));
    }
    labFinish2 = Put<TLabel>(P[3], this, "labFinish2",
                             QStringLiteral("Pressione Finalizar para implementar suas mudanças."), TRect(8, 140, 440, 156));
    labFinish3 = Put<TLabel>(P[3], this, "labFinish3",
                             QStringLiteral("Pressione Anterior para modificar suas alterações."), TRect(8, 160, 440, 176));
    Label4 = Put<TLabel>(P[3], this, "Label4", QStringLiteral("Pressione Cancelar para abortar todas as alterações."),
                         TRect(8, 180, 440, 196));

    OnShow = MakeEvent(this, &TfrmnrwAddSection::FormShow);
    OnKeyDown = MakeEvent(this, &TfrmnrwAddSection::FormKeyDown);
}

// Runs the wizard for one layout. The form is owned by the layout and looked up by the name set in
// the constructor, so a second call reuses it; changing the name in one place only would create
// another form on every call.
void TfrmnrwAddSection::Execute(TnrwLayout& Layout) {
    auto* F = dynamic_cast<TfrmnrwAddSection*>(Layout.FindComponent(QStringLiteral("frmnrwAddSection")));
    if (F == nullptr) {
        F = new TfrmnrwAddSection(&Layout);
    }
    F->Layout = &Layout;
    // The source list is reloaded on every run, since a reused form would otherwise still show the
    // fields from its previous run.
    Layout.LoadFields(u'G', F->srcList);
    F->ShowModal();
}

// Puts the form back to its starting state, which matters because the same form is shown again on
// later runs. The counts must be taken before the check boxes are enabled and before ShowPage, as
// both use them.
void TfrmnrwAddSection::FormShow(TObject*) {
    // The maximum is raised again first, because cmdNextClick may have narrowed it during an
    // earlier run.
    spnDetail->SetMaxValue(36);
    spnDetail->SetValue(1);
    // Slots 2 to 7 hold up to six group headers and slots 8 to 43 up to 36 details, which are the
    // limits tested below. Without a layout both counts are zero.
    GroupCount = Layout != nullptr ? static_cast<Byte>(ActiveIn(*Layout, 2, 7)) : 0;
    DetailCount = Layout != nullptr ? static_cast<Byte>(ActiveIn(*Layout, 8, 43)) : 0;
    dstList->Items()->Clear();
    // A section that can exist only once is offered only while its slot is empty; without a layout
    // every slot counts as free.
    auto Free = [this](Integer Slot) {
        return Layout == nullptr || Layout->Sections[static_cast<std::size_t>(Slot)].Section == nullptr;
    };
    for (TCheckBox* C : {chkReportHeader, chkPageHeader, chkGroupHeader, chkDetailSection, chkGroupFooter,
                         chkPageFooter, chkReportFooter}) {
        C->SetChecked(false);
    }
    chkReportHeader->SetEnabled(Free(0));
    chkReportFooter->SetEnabled(Free(51));
    chkPageHeader->SetEnabled(Free(1));
    chkPageFooter->SetEnabled(Free(50));
    chkGroupHeader->SetEnabled(GroupCount != 6);
    // The group footer follows the same limit as the header, because a footer can only be added
    // together with a new header.
    chkGroupFooter->SetEnabled(GroupCount != 6);
    chkDetailSection->SetEnabled(DetailCount != 36);
    SetButtons();
    ShowPage(0);
}

// The single way to change page: it also sets the Next button's caption and calls the page handler
// directly, so the texts are renewed even when the user returns to a page seen before.
void TfrmnrwAddSection::ShowPage(Integer Page) {
    nbkLayout->SetActivePageIndex(Page);
    cmdNext->SetCaption(Page == LastPage ? QStringLiteral("&Finalizar") : QStringLiteral("&Próximo >"));
    nbkLayoutPageChanged(nbkLayout);
}

// Sets the icon caption and the texts that depend on counts, then repaints the icon panel so that
// the new caption appears. For example, a GroupCount of 1 ends the group sentence with "1 Grupo."
// and 0 ends it with "0 Grupos.".
void TfrmnrwAddSection::nbkLayoutPageChanged(TObject*) {
    switch (nbkLayout->ActivePageIndex()) {
    case 0:
        IconCaption = QStringLiteral("Adicionar Seções");
        break;
    case 1:
        IconCaption = QStringLiteral("Adicionar Detalhe");
        labDetail2->SetCaption(QStringLiteral("Um relatório pode ter até 36 seções de Detalhe. O relatório atual "
                                              "tem %1 seções de Detalhe")
                                   .arg(DetailCount) +
                               Plural(DetailCount) + u'.');
        break;
    case 2:
        IconCaption = QStringLiteral("Adicionar Grupos");
        labGroup2->SetCaption(
            QStringLiteral("Um relatório pode ter até 6 Grupos. O relatório atual tem %1 Grupo").arg(GroupCount) +
            Plural(GroupCount) + u'.');
        break;
    default:
        IconCaption = QStringLiteral("Finalizar");
        // The summary is rebuilt on each arrival, so choices changed after going back are
        // reflected.
        Summary();
        break;
    }
    pntIcon->Invalidate();
}

namespace {
// The spin's text as a whole number ("3" or "3,00"); false for anything else.
bool WholeNumber(const QString& Text, Integer& Count) {
    double V = 0;
    try {
        V = nUtil::StrParaFloat(Text.trimmed());
    } catch (const Exception&) {
        return false;
    }
    // The limit of 1e9 keeps the cast to Integer within range, and the floor comparison rejects
    // fractions such as "3,5". On every false return Count is left as the caller set it.
    if (!std::isfinite(V) || V != std::floor(V) || std::fabs(V) > 1e9) {
        return false;
    }
    Count = static_cast<Integer>(V);
    return true;
}
}  // namespace

// Describes the pending choices in up to four lines, one each for report, page, group and detail
// sections, and totals the sections to be added. It only reads the controls. With report header
// and footer ticked and 3 details, two lines are filled and the total is 2 + 3 = 5.
void TfrmnrwAddSection::Summary() {
    TLabel* Lines[] = {labMessage1, labMessage2, labMessage3, labMessage4};
    for (TLabel* L : Lines) {
        L->SetCaption(QString());
    }
    Integer Line = 0, Total = 0;
    QString Text;
    auto Append = [&](const QString& S) {
        if (!Text.isEmpty()) {
            Text += QStringLiteral(" e ");
        }
        Text += S;
    };
    // Moves the collected text to the next free label. An empty text uses up no label, so kinds
    // that were not chosen leave no gap between the lines.
    auto NextLine = [&] {
        if (!Text.isEmpty() && Line < 4) {
            Lines[Line++]->SetCaption(Text);
        }
        Text.clear();
    };
    // Joins a header and its footer on one line and adds n to the total for each one ticked. Two
    // group fields with both boxes ticked therefore count as 4 sections.
    auto Pair = [&](TCheckBox* Header, const QString& H, TCheckBox* Footer, const QString& F, Integer n) {
        if (Header->Checked()) {
            Total += n;
            Append(H);
        }
        if (Footer->Checked()) {
            Total += n;
            Append(F);
        }
        NextLine();
    };
    Pair(chkReportHeader, QStringLiteral("1 Cabeçalho Relatório"), chkReportFooter,
         QStringLiteral("1 Rodapé Relatório"), 1);
    Pair(chkPageHeader, QStringLiteral("1 Cabeçalho Página"), chkPageFooter, QStringLiteral("1 Rodapé Página"), 1);
    const Integer n = dstList->Items()->Count();
    Pair(chkGroupHeader, QStringLiteral("%1 Cabeçalho do Grupo").arg(n) + Plural(n), chkGroupFooter,
         QStringLiteral("%1 Rodapé do Grupo").arg(n) + Plural(n), n);
    if (chkDetailSection->Checked()) {
        Integer Count = 0;
        const bool Whole = WholeNumber(spnDetail->Text(), Count);
        // A whole number is shown in plain form, "3,00" as 3. Other text is shown as typed and
        // adds nothing to the total, because Count stays 0.
        const QString Value = Whole ? QString::number(Count) : spnDetail->Text();
        Total += Count;
        Append(QStringLiteral("%1 Detalhe da Seção").arg(Value) + (Count != 1 ? QStringLiteral("s") : QString()));
        NextLine();
    }
    labFinish1->SetCaption(
        QStringLiteral("%1, como segue:")
            .arg(QStringLiteral("Você pediu para adicionar %1 seção(ões)").arg(Total) + Plural(Total)));
}

// Moves one page in direction Dir (+1 or -1), skipping the detail and group pages when their boxes
// are not ticked. It does no bounds check: callers must not step back from page 0 or forward from
// the last page.
void TfrmnrwAddSection::Step(Integer Dir) {
    const bool Groups = chkGroupHeader->Checked() || chkGroupFooter->Checked();
    Integer Page = nbkLayout->ActivePageIndex() + Dir;
    if (Dir > 0) {
        // Going forward, page 1 is tested before page 2, so one step can skip both: with only the
        // report header ticked, 0 becomes 1, then 2, then 3. The backward branch tests them in the
        // opposite order for the same reason.
        if (Page == 1 && !chkDetailSection->Checked()) {
            ++Page;
        }
        if (Page == 2 && !Groups) {
            ++Page;
        }
    } else {
        if (Page == 2 && !Groups) {
            --Page;
        }
        if (Page == 1 && !chkDetailSection->Checked()) {
            --Page;
        }
    }
    ShowPage(Page);
}

void TfrmnrwAddSection::cmdBackClick(TObject*) {
    if (nbkLayout->ActivePageIndex() > 0) {
        Step(-1);
    }
}


// Reads the spin box as a whole number and tells the user when it is not one. Both the detail page
// and Finish use it, and a false result means the caller must stop.
bool TfrmnrwAddSection::DetailValue(Integer& Count) const {
    if (!WholeNumber(spnDetail->Text(), Count)) {
        Error(QStringLiteral("Erro: Informe um número inteiro de seções de detalhe."));
        return false;
    }
    return true;
}

// Checks the current page before leaving it. A failed check shows a message and returns, so the
// user stays on the page with the choices intact.
void TfrmnrwAddSection::cmdNextClick(TObject*) {
    const Integer Page = nbkLayout->ActivePageIndex();
    const bool Groups = chkGroupHeader->Checked() || chkGroupFooter->Checked();
    Integer Count = 0;
    if (Page == 0) {
        if (!chkReportHeader->Checked() && !chkPageHeader->Checked() && !Groups && !chkDetailSection->Checked() &&
            !chkPageFooter->Checked() && !chkReportFooter->Checked()) {
            Error(QStringLiteral("Erro: Confira uma ou mais seções antes de apertar Proximo."));
            return;
        }
        // Finish adds group footers inside the loop over the new group headers, so a footer ticked
        // alone would add nothing.
        if (chkGroupFooter->Checked() && !chkGroupHeader->Checked()) {
            Error(QStringLiteral("Erro: Não foi possível adicionar um Grupo Rodapés sem Grupo Cabeçalho."));
            return;
        }
        if (chkDetailSection->Checked()) {
            // Limits the spin box to the free detail slots: with 30 details in the report, at most
            // 6 more. DetailCount is below 36 here, as the box is disabled at 36.
            spnDetail->SetMaxValue(36 - DetailCount);
        }
    }
    if (Page == 1 && chkDetailSection->Checked() && !DetailValue(Count)) {
        return;
    }
    if (Page == 2 && Groups) {
        if (dstList->Items()->Count() == 0) {
            Error(QStringLiteral("Erro: Selecione um ou mais campos antes de apertar Próximo."));
            return;
        }
        // New groups count together with those already in the report: 4 existing and 3 selected
        // make 7, which is refused.
        if (dstList->Items()->Count() + GroupCount > 6) {
            Error(QStringLiteral("Erro: Não foi possível exceder a 6 Grupos."));
            return;
        }
    }
    if (Page != LastPage) {
        Step(+1);
        return;
    }
    Finish();
}

// Adds the chosen sections to the layout and closes the dialog with mrOk. An early return leaves
// the modal result unset, so the dialog stays open for correction.
void TfrmnrwAddSection::Finish() {
    Integer Count = 0;
    // The count is checked before anything is added, so a bad one leaves the surface untouched.
    if (chkDetailSection->Checked() && !DetailValue(Count)) {
        return;
    }
    if (Layout != nullptr) {
        // Headers and details start with a height of 100 and footers with 50, both passed through
        // ScaleToScreen first.
        const Word Tall = static_cast<Word>(npqUtil::ScaleToScreen(100));
        const Word Short = static_cast<Word>(npqUtil::ScaleToScreen(50));
        auto Add = [this](bool When, TnrwSectionType Type, TnrwSectionMode Mode, Word Height, const QString& Field) {
            if (When) {
                Layout->AddSection(Type, Mode, Height, Field);
            }
        };
        Add(chkReportHeader->Checked(), nrwReport, nrwHeader, Tall, QString());
        Add(chkReportFooter->Checked(), nrwReport, nrwFooter, Short, QString());
        Add(chkPageHeader->Checked(), nrwPage, nrwHeader, Tall, QString());
        Add(chkPageFooter->Checked(), nrwPage, nrwFooter, Short, QString());
        // Each selected field makes one group, in list order. Its footer is added directly after
        // its header with the same field name, so fields A and B give header A, footer A, header
        // B, footer B.
        if (chkGroupHeader->Checked()) {
            for (Integer i = 0; i < dstList->Items()->Count(); ++i) {
                const QString Field = dstList->Items()->Strings(i);
                Add(true, nrwGroup, nrwHeader, Tall, Field);
                Add(chkGroupFooter->Checked(), nrwGroup, nrwFooter, Short, Field);
            }
        }
        for (Integer i = 0; chkDetailSection->Checked() && i < Count; ++i) {
            Add(true, nrwDetail, nrwHeader, Tall, QString());
        }
        // The designer window keeps its own section list, which has to be reloaded after the
        // additions. This is done only when the window exists and the designer is not closed.
        if (Layout->Designer() != nrwDesignerClose && Layout->DesignerForm() != nullptr) {
            Layout->DesignerForm()->LoadSections();
        }
    }
    SetModalResult(mrOk);
}



void TfrmnrwAddSection::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        if (Layout != nullptr) {
            Layout->RequestHelp(HelpContext);
        }
        // Clearing the key marks F1 as handled, so it is not processed further; this happens even
        // when there is no layout to pass the help request to.
        Key = 0;
    }
}
