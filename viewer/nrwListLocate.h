#pragma once
// The search-hit list of a preview: hit rectangles in logical page units (the painter's: pixels
// at the screen's resolution at 100 %) with a current position.
//
//   Hits.Append();                  // a new item, now the current one
//   Hits.SetLeft(10); Hits.SetTop(20); Hits.SetRight(60); Hits.SetBottom(34);
//   Hits.Post();
//   Hits.SetRecNo(1);               // back to the first hit
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

struct TnrwListLocateItem {
    Integer Bottom = 0;
    Integer Left = 0;
    Integer Right = 0;
    Integer Top = 0;
};

class TnrwListLocate {
public:
    TnrwListLocate() = default;
    ~TnrwListLocate() { EmptyDataSet(); }
    TnrwListLocate(const TnrwListLocate&) = delete;
    TnrwListLocate& operator=(const TnrwListLocate&) = delete;

    // Adds an item at the end and makes it current.
    void Append();
    // Nothing: callers call it after setting a new item's fields.
    void Post() {}
    // One item on / back, clamped to the last / first item.
    void Next();
    void Prior();
    bool IsEmpty() const { return FItems.empty(); }
    Integer RecordCount() const { return static_cast<Integer>(FItems.size()); }
    void EmptyDataSet();

    // The current item's values, 0 on an empty list. Setting them on an empty list raises
    // Exception "SetTop sem append" (and SetLeft, SetRight, SetBotton).
    Integer Left() const;
    Integer Top() const;
    Integer Bottom() const;
    Integer Right() const;
    void SetLeft(Integer Value);
    void SetTop(Integer Value);
    void SetBottom(Integer Value);
    void SetRight(Integer Value);
    // 1-based; setting clamps to the list (0 on an empty list, whose index is then -1).
    Integer RecNo() const { return FRecNo + 1; }
    void SetRecNo(Integer Value);

private:
    const TnrwListLocateItem* Current() const;
    TnrwListLocateItem& CurrentForWrite(const char* Setter);
    std::vector<TnrwListLocateItem> FItems;
    Integer FRecNo = -1;
};
