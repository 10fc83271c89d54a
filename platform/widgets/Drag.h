#pragma once
// Drag and drop between controls, as on the platform: a control starts dragging itself from a
// mouse-down handler (rtl::BeginDrag, at once, no threshold). From then on the mouse is the
// drag's until its button is released: each move asks the control under the pointer whether it
// takes the source (DragOver with dsDragEnter, then dsDragMove, and dsDragLeave when the pointer
// leaves it or the drag ends), the cursor shows the answer, and the release over a control that
// took it drops the source there (DragDrop, after its dsDragLeave). Esc cancels; so does a source
// that goes away. No control gets the drag's mouse moves or its release; presses go on as usual.
//
//   class TBox : public TGraphicControl, public IDragTarget { ... };   // DragOver, DragDrop
//   void TForm1::BoxMouseDown(...) { rtl::BeginDrag(Box); }
//
// Only controls that are IDragTarget take drops; the others answer no.
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"

class TControl;

TARNEX_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)
// dmAutomatic: the control starts dragging itself once a press moves past the drag distance.
TARNEX_ENUM(TDragMode, dmManual, dmAutomatic)

// X and Y in the target's client coordinates; Accept is the answer.
using TDragOverEvent =
    TEvent<void(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, Integer X, Integer Y)>;

// What a drag asks of a control under the pointer. A target with an OnDragOver starts Accept as
// true and lets it decide; one without answers false.
class IDragTarget {
public:
    virtual ~IDragTarget() = default;
    virtual void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) = 0;
    virtual void DragDrop(TObject* Source, Integer X, Integer Y) = 0;
};

namespace rtl {
// Source starts dragging itself (nothing while another drag runs or without a widget). Main
// thread only; an exception of a target's handler goes to Application().HandleException.
void BeginDrag(TControl* Source);
// A drag runs.
bool Dragging();
// Ends the drag without a drop (the target gets its dsDragLeave).
void CancelDrag();
}  // namespace rtl
