// The texts that --help and --version print.
#pragma once

const char* UsageText();
const char* VersionText();
