#pragma once
// dvcfg --print: the configuration of the current directory's DV.CFG as
// plain text on standard output (config/config_text.h has the format). It
// only reads: no file is created or written, no terminal is needed and no
// key is read.
namespace app {

// Prints, reports any problem on standard error and returns the exit status
// (app/config_source.h has those of DV.CFG). An unreadable FILES.RA is a
// warning only: the areas show as numbers, and the status stays 0. A failing
// write to standard output returns its errno.
int PrintConfig();

}  // namespace app
