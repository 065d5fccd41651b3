// The keyboard action callback: the keys 1 to 5 toggle the five mapping tools while the
// modifier is open for editing.
#pragma once
#include "sdk/Actions.h"

class Kelvane;

class KVActionCB : public ActionCallback {
public:
    explicit KVActionCB(Kelvane* m) : mod(m) {}
    // 40001 to 40005 toggle tools 0 to 4 and answer TRUE; any other id answers FALSE.
    BOOL ExecuteAction(int id) override;

    Kelvane* mod;
};
