#include "framework/controls.h"

int CListBox::GetText(int index, CString& text) const {
    const int length = GetTextLen(index);
    if (length == LB_ERR) {
        text.Empty();
        return 0;
    }
    char* buffer = text.GetBuffer(length + 1);
    const int copied = GetText(index, buffer);
    text.ReleaseBuffer(copied > 0 ? copied : 0);
    return text.GetLength();
}
