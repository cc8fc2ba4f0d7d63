#include "app/flows.h"

namespace wordsets {

void editFlow() {}
void addFlow() {}
void deleteFlow() {}

}  // namespace wordsets
