// dvcfg: the configuration editor of Dorvandine 1.30.
#include "app/options.h"
#include "app/run_editor.h"

int main(int argc, char** argv) {
  if (app::RefusesDriveTable(argc, argv)) return app::kUsageError;
  int status = 0;
  if (!app::RunOptions(argc, argv, status)) return status;
  return app::RunEditorOnScreen();
}
