// The service hub with every service's header: for the few files that reach most of
// them (the hub itself, the services' wiring). Everyone else includes
// services/QVManager.h and the headers of the services it calls.
#pragma once

#include "services/ABTestingManager.h"
#include "services/Ads.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/GdprManager.h"
#include "services/I18nManager.h"
#include "services/MmpManager.h"
#include "services/NoInternetManager.h"
#include "services/PushNotificationManager.h"
#include "services/QVConfig.h"
#include "services/QVDataManager.h"
#include "services/QVManager.h"
#include "services/RateManager.h"
#include "services/RequestManager.h"
#include "services/SettingManager.h"
#include "services/SocialManager.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"
