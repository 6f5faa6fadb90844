// Generated at configure time; SOURCE_DATE_EPOCH fixes it for reproducible builds.
#pragma once
#define WK3_BUILD_EPOCH 1797953968
#define WK3_BUILD_DATE "Dec 22 2026"
#define WK3_BUILD_YYMMDD "261222"
#define WK3_BUILD_YYYYMMDD "20261222"
#define WK3_BUILD_TEXT "Tue Dec 22 15:39:28 UTC 2026"
