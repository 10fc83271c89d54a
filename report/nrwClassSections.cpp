// The 52 section slots: which slot a new band takes, the vertical geometry, sections read from a
// stream, and the compiled layout (heights, the items' sections, FooterStart).
#include "query/npqClass/npqNames.h"
#include "report/nrwClass.h"

namespace {

const char* TypeWord(TnpqSectionType Type) {
    switch (Type) {
        case npqReport:
            return "Report";
        case npqPage:
            return "Page";
        case npqGroup:
            return "Group";
        case npqDetail:
            return "Detail";
    }
    return "";
}

}  // namespace

// Slots 0 and 51 are the outermost pair, with the page bands just inside. Whatever the first three
// tests don't catch counts as a group, a number outside the range included, so callers check the
// range themselves.
TnpqSectionType TnrwReport::SlotType(Integer Slot) {
    if (Slot == 0 || Slot == 51) {
        return npqReport;
    }
    if (Slot == 1 || Slot == PageFooterSlot) {
        return npqPage;
    }
    if (Slot >= FirstDetail && Slot <= LastDetail) {
        return npqDetail;
    }
    return npqGroup;
}

TnpqSectionMode TnrwReport::SlotMode(Integer Slot) {
    return Slot >= FirstGroupFooter ? npqFooter : npqHeader;
}

// Every slot's section object stays in place; only its state is reset, since other methods index
// FSections without a null test. The default bands follow only when asked for and when the report
// isn't a label report.
void TnrwReport::ClearSections(bool bDefault) {
    for (TnpqSection* S : FSections) {
        S->SetPosition(0);
        S->SetGroupField(QString());
        S->StartPage = false;
        S->StartNumber = false;
        S->IsActive = false;
    }
    if (!bDefault || Labels()->Active) {
        return;
    }
    const Integer Header = AddSection(npqReport, npqHeader, static_cast<Word>(npqUtil::ScaleToScreen(50)), QString());
    // The first band starts below the top margin, as in the legacy readers.
    FSections[Header]->SetPosition(FSections[Header]->Position() + InchesToPixels(Page()->MarginTop()));
    const auto Twenty = static_cast<Word>(npqUtil::ScaleToScreen(20));
    AddSection(npqPage, npqHeader, Twenty, QString());
    AddSection(npqDetail, npqHeader, Twenty, QString());
    AddSection(npqPage, npqFooter, Twenty, QString());
    AddSection(npqReport, npqFooter, Twenty, QString());
}

Integer TnrwReport::AddSection(TnpqSectionType eType, TnpqSectionMode eMode, Word iHeight,
                               const QString& sGroupField) {
    // Shows the message and yields -1, which AddSection returns as its own result. Every refusal
    // comes before the first write to a slot, so a refused band leaves the report as it was.
    const auto Refuse = [](const QString& Message) {
        npqUtil::ShowMessageDlg(Message, mtError, TMsgDlgButtons{mbOK});
        return -1;
    };
    const bool Group = eType == npqGroup;
    if (eType == npqDetail && eMode == npqFooter) {
        return Refuse(QStringLiteral("Erro: Seções de detalhe não podem ter rodapés."));
    }
    if (!Group && !npqUtil::IsBlank(sGroupField)) {
        return Refuse(QStringLiteral("Erro: O Relatório, Página e Seções de Detalhe não usam o valor de Campo de Grupo."));
    }
    if (Group && npqUtil::IsBlank(sGroupField)) {
        return Refuse(QStringLiteral("Erro: Seções de grupo requer uma coluna de Campo de Grupo."));
    }

    Integer Low = 0;
    Integer High = 0;
    switch (eType) {
        case npqReport:
            Low = High = eMode == npqHeader ? 0 : 51;
            break;
        case npqPage:
            Low = High = eMode == npqHeader ? 1 : PageFooterSlot;
            break;
        case npqDetail:
            Low = FirstDetail;
            High = LastDetail;
            break;
        case npqGroup:
            Low = eMode == npqHeader ? FirstGroupHeader : FirstGroupFooter;
            High = eMode == npqHeader ? LastGroupHeader : LastGroupFooter;
            break;
    }
    const auto SameField = [&](const TnpqSection* S) { return npqNames::Same(S->GroupField(), sGroupField); };
    // A slot without a partner gives a negative index and counts as having no active partner.
    const auto PartnerActive = [&](Integer Slot) {
        const Integer Partner = npqUtil::MatchingSectionIndex(Slot);
        return Partner >= 0 && FSections[Partner]->IsActive;
    };

    // A group field has at most one band on each side: one already open on this side (found
    // through its partner or in the range itself, wherever it lies) refuses the new one.
    Integer Chosen = -1;
    bool Taken = false;
    if (Group) {
        // The search begins on the opposite side: a footer looks for its header and a header for
        // its footer. Each side has six slots, hence the + 5 in the loop.
        const Integer OtherLow = eMode == npqHeader ? FirstGroupFooter : FirstGroupHeader;
        for (Integer Slot = OtherLow; Slot <= OtherLow + 5; ++Slot) {
            const TnpqSection* S = FSections[Slot];
            if (S->IsActive && SameField(S)) {
                const Integer Partner = npqUtil::MatchingSectionIndex(Slot);
                // A free partner slot is reserved for this band, which keeps the header and footer
                // of one field in matching slots. An active partner means the field already has
                // its band here.
                if (FSections[Partner]->IsActive) {
                    Taken = true;
                } else {
                    Chosen = Partner;
                }
                break;
            }
        }
        // This pass also finds a band of the same field whose counterpart on the other side is
        // absent or lies in a slot that doesn't match, as can happen with sections placed by
        // LoadSection.
        for (Integer Slot = Low; Slot <= High && !Taken; ++Slot) {
            Taken = FSections[Slot]->IsActive && SameField(FSections[Slot]);
        }
        if (Taken) {
            Chosen = -1;
        }
    }
    if (Chosen < 0 && !Taken) {
        // Headers and details fill their range from the low end, footers from the high end. The
        // first footer gets the highest slot, the second the one before it, so a later group's
        // footer prints above an earlier one's.
        const bool Upwards = eMode == npqHeader;
        for (Integer Step = 0; Step <= High - Low; ++Step) {
            const Integer Slot = Upwards ? Low + Step : High - Step;
            // A free group slot is skipped while its partner is active, because that partner
            // belongs to another field and the two would be treated as one group.
            if (!FSections[Slot]->IsActive && !(Group && PartnerActive(Slot))) {
                Chosen = Slot;
                break;
            }
        }
    }
    if (Chosen < 0) {
        const QString ModeWord =
            eType == npqDetail ? QStringLiteral("Section") : eMode == npqHeader ? QStringLiteral("Header")
                                                                                : QStringLiteral("Footer");
        const QString Field = Group ? QStringLiteral(" para o campo [%1] ").arg(sGroupField) : QString();
        // The three-argument form of arg replaces all markers in one pass, so a group field that
        // itself contains %1 is shown unchanged.
        return Refuse(QStringLiteral("Erro: O número de máximo de %1 %2s%3 já existe. \r\n\r\nA seção não foi somada.")
                          .arg(QString::fromLatin1(TypeWord(eType)), ModeWord, Field));
    }

    // The new bottom: the height below the nearest active band above (the full sum: a band past
    // the page is refused when the report runs).
    Integer Position = iHeight;
    // Chosen is still inactive here, so the search effectively starts one slot above it. With a
    // bottom of 100 above and a height of 20 the result is 120; with no active band above, the
    // position is just the height, without the margin.
    for (Integer Slot = Chosen; Slot >= 0; --Slot) {
        if (FSections[Slot]->IsActive) {
            Position += FSections[Slot]->Position();
            break;
        }
    }
    TnpqSection* S = FSections[Chosen];
    // Position holds the bottom edge of the band, not its top; GetSectionTop and CompileSections
    // derive the top from the active band before it.
    S->SetPosition(Position);
    S->SetGroupField(sGroupField);
    S->IsActive = true;
    return Chosen;
}

bool TnrwReport::RemoveSection(TnpqSectionType /*eType*/, TnpqSectionMode /*eMode*/, const QString& /*sGroupField*/) {
    return false;
}

// The top isn't stored: it's the bottom of the nearest active slot above, or the top margin when
// there is none. The slot asked about needn't be active itself, and a bad index gives -1.
Integer TnrwReport::GetSectionTop(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= SlotCount) {
        return -1;
    }
    for (Integer Slot = vIndex - 1; Slot >= 0; --Slot) {
        if (FSections[Slot]->IsActive) {
            return FSections[Slot]->Position();
        }
    }
    return InchesToPixels(Page()->MarginTop());
}

Integer TnrwReport::GetSectionBottom(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= SlotCount) {
        return -1;
    }
    return FSections[vIndex]->Position();
}

// The report takes over the section and deletes the one that held the slot, so pointers to the old
// section are invalid afterwards. A bad index is raised inside the try and therefore reaches the
// caller as EnpqError, like the other failures.
void TnrwReport::LoadSection(TnpqSection* cSection) {
    try {
        const Integer Slot = cSection->SectionIndex;
        if (Slot < 0 || Slot >= SlotCount) {
            rtl::ListIndexError(Slot);
        }
        TnpqSection* Old = FSections[Slot];
        // Loading a section into the slot it already fills must stop here, or the code below would
        // delete the very object it had just stored.
        if (Old == cSection) {
            return;
        }
        // Leaving the former owner's component list first keeps the section from having two
        // owners.
        if (cSection->Owner() != nullptr) {
            cSection->Owner()->RemoveComponent(cSection);
        }
        // Type and mode are taken from the slot's previous section, so whatever the loaded section
        // carried can't contradict its place in the table.
        cSection->SectionType = Old->SectionType;
        cSection->SectionMode = Old->SectionMode;
        cSection->IsActive = true;
        cSection->FParent = this;
        FSections[Slot] = cSection;
        Old->FParent = nullptr;
        delete Old;
    } catch (const Exception& E) {
        throw EnpqError(QStringLiteral("Erro: %1").arg(E.Message()));
    }
}

void TnrwReport::FindGroupField(const QString& Field, SmallInt& Tab, SmallInt& Fld) {
    Tab = -1;
    Fld = -1;
    // In cursor mode the data model's cursor knows the fields; report code answers none here.
    if (UseTable() == nrwCursor) {
        if (DataModel() != nullptr) {
            TabFieldIndex(Field, Tab, Fld);
        }
        return;
    }
    if (UseTable() != nrwQuery) {
        return;
    }
    Integer T = -1;
    Integer F = -1;
    {
        // The inner braces end the guard's life right after the lookup, before CompileSections
        // tests ShowError to decide whether to report the missing field.
        TnpqQuietLookup Quiet(ShowError);
        GetQueryValueIndex(Field, T, F);
    }
    // Both indexes must be found; otherwise the pair stays at -1, which CompileSections reads as
    // an unknown field.
    if (T >= 0 && F >= 0) {
        Tab = static_cast<SmallInt>(T);
        Fld = static_cast<SmallInt>(F);
    }
}

// Walks the slots from top to bottom with Top as the running upper edge. Returning false leaves
// the later bands and their items uncompiled, so the layout can't be used then.
bool TnrwReport::CompileSections() {
    Integer Top = InchesToPixels(Page()->MarginTop());
    // Starts at the bottom margin and is raised by the page footer's height in the loop. A page of
    // 1100 pixels with a margin of 50 and a footer of 40 gives 1010.
    FooterStart = InchesToPixels(Page()->PageHeight()) - InchesToPixels(Page()->MarginBottom());
    for (TnpqObject* Item : FObjects) {
        Item->SectionIndex = -1;
    }
    for (Integer Slot = 0; Slot < SlotCount; ++Slot) {
        TnpqSection* S = FSections[Slot];
        if (!S->IsActive) {
            continue;
        }
        S->Height = S->Position() - Top;
        S->GroupIndexTab = -1;
        S->GroupIndexFld = -1;
        S->GroupValue = QStringLiteral("~");
        S->IsStartPending = false;
        S->FColumnItem = 0;
        if (Slot >= FirstGroupHeader && Slot <= LastGroupHeader) {
            FindGroupField(S->GroupField(), S->GroupIndexTab, S->GroupIndexFld);
            // With ShowError off, an unknown group field doesn't stop compilation; the section
            // keeps its -1 indexes.
            if (S->GroupIndexFld == -1 && ShowError) {
                npqUtil::ShowMessageDlg(
                    QStringLiteral("Erro: O campo [%1] de seção de grupo não existe no resultado de seleção")
                        .arg(S->GroupField()),
                    mtError, TMsgDlgButtons{mbOK});
                return false;
            }
        }
        for (TnpqObject* Item : FObjects) {
            // An item belongs to the first band that holds it whole, edges included. With a band
            // from 100 to 120, an item at 105 of height 15 fits, while one of height 16 crosses
            // the edge and keeps -1 unless a later band holds it.
            if (Item->SectionIndex != -1 || Item->Top() < Top || Item->Top() + Item->Height() > S->Position()) {
                continue;
            }
            Item->SectionIndex = Slot;
            if (auto* Label = dynamic_cast<TnpqLabel*>(Item)) {
                Label->MemoStart = -1;
            } else if (auto* Rich = dynamic_cast<TnpqRichText*>(Item)) {
                Rich->PageStart = -1;
            }
        }
        if (Slot == PageFooterSlot) {
            FooterStart -= S->Height;
        }
        // Inactive slots are skipped before this point, so they take no space between two active
        // bands.
        Top = S->Position();
    }
    return true;
}
