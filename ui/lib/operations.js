// The API as the interface uses it: every route it calls, the record shapes it
// sends and reads, and the live frames it listens to. The tests hold this
// table against the served OpenAPI and AsyncAPI documents and against the
// program's real answers, so a renamed route or field fails a test rather
// than a page.
//
// A shape maps each member to its types, joined by "|": string, integer,
// number, boolean, object, array, any, null, absent (the member may be left
// out), another shape's name, or a shape's name followed by [] for a list.

const op = (method, path, body, answer, query = []) => ({ method, path, body, answer, query });

export const operations = {
  appStatus: op("GET", "/status", null, "AppStatus"),
  // First-run set-up and the stream's figures
  listThemes: op("GET", "/themes", null, "Theme[]"),
  completeSetup: op("POST", "/setup/complete", null, null),
  sessionStats: op("GET", "/stats/session", null, "SessionStats"),
  channelTotals: op("GET", "/channel-totals", null, "ChannelTotalsResponse"),
  // Pairing another browser: the PC asks for a code, the other browser redeems it.
  makePairCode: op("POST", "/session/pair-code", null, "PairCodeResponse"),
  pairThisBrowser: op("POST", "/session/pair", "PairRequest", "PairResponse"),
  // Updates
  updateStatus: op("GET", "/updates", null, "UpdateStatus"),
  checkForUpdates: op("POST", "/updates/check", null, "UpdateStatus"),
  installUpdate: op("POST", "/updates/install", null, "UpdateInstalling"),
  restartIntoUpdate: op("POST", "/updates/restart", null, "UpdateRestarting"),
  // Settings and links: read whole, changed by the members sent.
  readSettings: op("GET", "/settings", null, "EngineSettings"),
  changeSettings: op("PUT", "/settings", "SettingsPatch", "EngineSettings"),
  readLinks: op("GET", "/links", null, "LinksResponse"),
  changeLinks: op("PUT", "/links", "CreatorLinksPatch", "LinksResponse"),
  // Platform accounts
  listAccounts: op("GET", "/accounts", null, "AccountEntry[]"),
  connectAccount: op("POST", "/accounts/{platform}/connect", null, "SignInStart"),
  disconnectAccount: op("DELETE", "/accounts/{platform}", null, null),
  // The hosted tip page
  readTipPage: op("GET", "/tips", null, "TipPage"),
  saveTipPage: op("PUT", "/tips", "TipPageSettings", "TipPage"),
  unpublishTipPage: op("DELETE", "/tips", null, null),
  // Overlays
  listOverlays: op("GET", "/overlays", null, "OverlayView[]"),
  createOverlay: op("POST", "/overlays", "NewOverlay", "OverlayView"),
  readOverlay: op("GET", "/overlays/{id}", null, "OverlayView"),
  editOverlay: op("PUT", "/overlays/{id}", "OverlayEdit", "OverlayView"),
  deleteOverlay: op("DELETE", "/overlays/{id}", null, null),
  newOverlayAddress: op("POST", "/overlays/{id}/regenerate-url", null, "OverlayView"),
  addOverlayToObs: op("POST", "/overlays/{id}/add-to-obs", null, "ObsOverlayPlacement"),
  // Alerts
  listAlertRules: op("GET", "/alert-rules", null, "AlertRule[]"),
  createAlertRule: op("POST", "/alert-rules", "AlertRule", "AlertRule"),
  replaceAlertRule: op("PUT", "/alert-rules/{id}", "AlertRule", "AlertRule"),
  deleteAlertRule: op("DELETE", "/alert-rules/{id}", null, null),
  splitAlertRule: op("POST", "/alert-rules/{id}/clone-platform", "ClonePlatformRuleRequest", "SplitRules"),
  testAlert: op("POST", "/test", "TestAlertRequest", "Accepted"),
  readQueue: op("GET", "/queue", null, "AlertQueueState"),
  pauseQueue: op("POST", "/queue/pause", null, "AlertQueueState"),
  resumeQueue: op("POST", "/queue/resume", null, "AlertQueueState"),
  skipAlert: op("POST", "/queue/skip", null, "AlertQueueState"),
  muteQueue: op("POST", "/queue/mute", null, "AlertQueueState"),
  unmuteQueue: op("POST", "/queue/unmute", null, "AlertQueueState"),
  clearQueue: op("POST", "/queue/clear", null, "AlertQueueState"),
  removeQueuedAlert: op("POST", "/queue/{alert_id}/remove", null, "AlertQueueState"),
  // Stream labels: each source's text by its name
  streamLabels: op("GET", "/labels", null, null, ["tz_offset_min"]),
  // The event log
  listEvents: op("GET", "/events", null, "EventPage", ["limit", "kinds", "before"]),
  replayEvent: op("POST", "/events/{id}/replay", null, "Accepted"),
  whyEvent: op("GET", "/events/{id}/why", null, "AlertDecision"),
  // Goals
  listGoals: op("GET", "/goals", null, "GoalView[]"),
  createGoal: op("POST", "/goals", "GoalView", "GoalView"),
  replaceGoal: op("PUT", "/goals/{id}", "GoalView", "GoalView"),
  deleteGoal: op("DELETE", "/goals/{id}", null, null),
  adjustGoal: op("POST", "/goals/{id}/adjust", "GoalAdjust", "GoalView"),
  // The chat bot's quotes and counters
  listQuotes: op("GET", "/quotes", null, "Quote[]"),
  addQuote: op("POST", "/quotes", "QuoteBody", "Quote"),
  editQuote: op("PUT", "/quotes/{id}", "QuoteBody", "Quote"),
  deleteQuote: op("DELETE", "/quotes/{id}", null, null),
  listCounters: op("GET", "/counters", null, "Counter[]"),
  makeCounter: op("POST", "/counters", "CounterCreate", "Counter"),
  changeCounter: op("POST", "/counters/{name}/change", "CounterChange", "Counter"),
  editCounter: op("PUT", "/counters/{name}", "CounterEdit", "Counter"),
  deleteCounter: op("DELETE", "/counters/{name}", null, null),
  readModules: op("GET", "/modules", null, "ModulesConfig"),
  changeModules: op("PUT", "/modules", "ModulesPatch", "ModulesConfig"),
  // The music shown on overlays: where the beat and the song's name come from.
  readMusic: op("GET", "/music", null, "MusicView"),
  changeMusic: op("PUT", "/music", "MusicConfigPatch", "MusicView"),
  // API keys
  listApiKeys: op("GET", "/api-keys", null, "ApiKeysView"),
  createApiKey: op("POST", "/api-keys", "ApiKeyCreate", "ApiKeyCreated"),
  revokeApiKey: op("DELETE", "/api-keys/{id}", null, null),
  // Backups
  listBackups: op("GET", "/backups", null, "BackupInfo[]"),
  makeBackup: op("POST", "/backups", null, "BackupInfo[]"),
  restoreBackup: op("POST", "/backups/{id}/restore", null, "RestoreStaged"),
  // Remote control: the obs-websocket server
  readRemoteControl: op("GET", "/studio/remote-control", null, "RemoteControlStatus"),
  changeRemoteControl: op("POST", "/studio/remote-control", "RemoteControlPatch", "RemoteControlStatus"),
  newRemoteControlPassword: op("POST", "/studio/remote-control/password", null, "RemoteControlPassword"),
  // The Studio's side outputs, a recording's chapters and the search for missing files
  setVirtualCamera: op("POST", "/studio/engine/virtualcam", "CameraBody", "VirtualCameraState"),
  readCameraSetup: op("GET", "/studio/engine/virtualcam/setup", null, "VirtualCameraSetup"),
  setupCamera: op("POST", "/studio/engine/virtualcam/setup", "CameraSetupBody", "VirtualCameraSetup"),
  setNdiOutput: op("POST", "/studio/engine/ndi", "NdiBody", "NdiOutputState"),
  addChapter: op("POST", "/studio/engine/record/chapter", "ChapterBody", null),
  searchMissingFiles: op("POST", "/studio/engine/missing-files/search", "FolderBody", "MissingFilesFound"),
  pickFile: op("POST", "/studio/engine/pick-file", "FilePick", "FilePicked"),
  listMissingFiles: op("GET", "/studio/engine/missing-files", null, "MissingFileRecord[]"),
  relinkMissingFile: op("PUT", "/studio/engine/missing-files", "ReplaceFileBody", null),
  // The scene collections of OBS and Streamlabs on this computer, previewed and imported
  listObsCollections: op("GET", "/studio/engine/obs-collections", null, "CollectionSummary[]"),
  previewObsCollection: op("POST", "/studio/engine/obs-collections/preview", "CollectionIdBody", "CollectionImportPreview"),
  importObsCollection: op("POST", "/studio/engine/obs-collections/import", "CollectionIdBody", "CollectionImported"),
  listStreamlabsCollections: op("GET", "/studio/engine/streamlabs-collections", null, "CollectionSummary[]"),
  previewStreamlabsCollection: op("POST", "/studio/engine/streamlabs-collections/preview", "CollectionIdBody",
    "CollectionImportPreview"),
  importStreamlabsCollection: op("POST", "/studio/engine/streamlabs-collections/import", "CollectionIdBody",
    "CollectionImported"),
  // The Studio library: its scene collections and profiles, one of each in use
  listLibrary: op("GET", "/studio/engine/library/{kind}", null, "LibraryListing"),
  createLibraryEntry: op("POST", "/studio/engine/library/{kind}", "LibraryCreateBody", "LibraryEntryId"),
  makeLibraryEntryCurrent: op("PUT", "/studio/engine/library/{kind}/current", "LibraryIdBody", "LibraryEntryId"),
  renameLibraryEntry: op("POST", "/studio/engine/library/{kind}/{id}/rename", "NameBody", null),
  deleteLibraryEntry: op("DELETE", "/studio/engine/library/{kind}/{id}", null, null),
  exportLibraryEntry: op("GET", "/studio/engine/library/{kind}/{id}/export", null, "object"),
  importLibraryCollection: op("POST", "/studio/engine/library/{kind}/import", "LibraryImportBody", "LibraryImported"),
  // Whether the saved or the asked output settings fit this computer's encoders
  readAutoConfig: op("GET", "/studio/engine/auto-config", null, "AutoConfigView"),
  runAutoConfigBenchmark: op("POST", "/studio/engine/auto-config/benchmark", "AutoConfigBenchmarkRequest", "AutoConfigView"),
  cancelAutoConfig: op("POST", "/studio/engine/auto-config/cancel", null, "AutoConfigView"),
  applyAutoConfig: op("POST", "/studio/engine/auto-config/apply", "AutoConfigApplyRequest", "AutoConfigView"),
  keepAutoConfig: op("POST", "/studio/engine/auto-config/keep", null, "AutoConfigView"),
  undoAutoConfig: op("POST", "/studio/engine/auto-config/undo", null, "AutoConfigView"),
  readEncodeBudget: op("GET", "/studio/engine/encode-budget", null, "EncodeBudgetResponse"),
  checkEncodeBudget: op("POST", "/studio/engine/encode-budget", "EncodeBudgetRequest", "EncodeBudgetResponse"),
  // The options an encoder takes, beside the values chosen so far
  readEncoderOptions: op("POST", "/studio/engine/encoders/{id}/options", "EncoderSettingsBody", "EncoderOptions"),
  // The Studio
  studioStatus: op("GET", "/studio/engine", null, "StudioEngineStatus"),
  startStudio: op("POST", "/studio/engine/start", null, "StudioEngineStatus"),
  stopStudio: op("POST", "/studio/engine/stop", null, "StudioEngineStatus"),
  restartStudio: op("POST", "/studio/engine/restart", null, null),
  setStudioRecording: op("POST", "/studio/engine/record", "StudioSwitchRequest", "StudioOutputState"),
  splitStudioRecording: op("POST", "/studio/engine/record/split", null, null),
  pauseStudioRecording: op("POST", "/studio/engine/record/pause", "OnBody", null),
  setStudioReplayBuffer: op("POST", "/studio/engine/replay", "StudioSwitchRequest", "StudioOutputState"),
  saveReplayBuffer: op("POST", "/studio/engine/replay/save", null, "StudioScreenshotResponse"),
  remuxRecording: op("POST", "/studio/engine/remux", "StudioRemuxRequest", "StudioRemuxStarted"),
  readScreenAccess: op("GET", "/studio/engine/screen-access", null, "ScreenAccess"),
  fixScreenAccess: op("POST", "/studio/engine/screen-access/fix", null, "ScreenAccess"),
  readStudioLog: op("GET", "/studio/engine/log", null, "StudioLog", ["lines"]),
  setBrb: op("POST", "/obs/brb", "BrbBody", "BrbState"),
  saveClip: op("POST", "/obs/replay/save", "ClipBody", "ClipSaved"),
  // The clips folder's clips, and the clip work: captions made from a clip's speech as a job
  listClips: op("GET", "/clips", null, "ClipsView", ["q"]),
  makeCaptions: op("POST", "/clips/{id}/captions", null, "ClipJob"),
  readClipJob: op("GET", "/clips/jobs/{id}", null, "ClipJob"),
  cancelClipJob: op("POST", "/clips/jobs/{id}/cancel", null, "ClipJob"),
  // The stream's markers
  dropMarker: op("POST", "/moments/markers", "MarkerBody", "Marker"),
  listMarkers: op("GET", "/moments/markers", null, "Marker[]", ["since"]),
  deleteMarker: op("DELETE", "/moments/markers/{id}", null, null),
  // The moments settings, the moments lane and the live watch's alerts standing now
  readMomentsConfig: op("GET", "/moments/config", null, "MomentsConfig"),
  changeMomentsConfig: op("PUT", "/moments/config", "MomentsConfigPatch", "MomentsConfig"),
  readMomentsLane: op("GET", "/moments/lane", null, "LaneItem[]"),
  dismissLaneItem: op("POST", "/moments/lane/{id}/dismiss", null, "LaneItem[]"),
  dismissWholeLane: op("POST", "/moments/lane/dismiss-all", null, "LaneItem[]"),
  readStandingAlerts: op("GET", "/show/alerts", null, "ShowAlerts"),
  exportMarkers: op("GET", "/moments/markers/export", null, null, ["format", "since"]),
  readPreviewPaused: op("GET", "/studio/engine/preview/pause", null, "PausedState"),
  setPreviewPaused: op("PUT", "/studio/engine/preview/pause", "PausedBody", "PausedState"),
  // The Studio's native views over the desktop window's page
  placePreviewViews: op("PUT", "/studio/engine/preview", "PreviewBody", null),
  setPreviewCursor: op("PUT", "/studio/engine/preview/cursor", "CursorBody", null),
  pickInPreview: op("PUT", "/studio/engine/preview/selection", "PreviewSelectionBody", null),
  // A Studio scene's items
  listSceneItems: op("GET", "/studio/engine/scenes/{scene}/items", null, "StudioItemView[]"),
  addSceneItem: op("POST", "/studio/engine/scenes/{scene}/items", "StudioAddItemRequest", "object"),
  duplicateScene: op("POST", "/studio/engine/scenes/{scene}/duplicate", "NameBody", null),
  placeSceneItem: op("PUT", "/studio/engine/scenes/{scene}/items/{id}/box", "StudioItemBoxRequest", "StudioItemView"),
  placeSceneItems: op("PUT", "/studio/engine/scenes/{scene}/items/boxes", "StudioItemBoxes", "StudioItemView[]"),
  editSceneItem: op("POST", "/studio/engine/scenes/{scene}/items/{id}/edit", "StudioItemEdit", null),
  cropSceneItem: op("PUT", "/studio/engine/scenes/{scene}/items/{id}/crop", "StudioItemCrop", "StudioItemView"),
  groupSceneItem: op("PUT", "/studio/engine/scenes/{scene}/items/{id}/group", "StudioItemGroup", null),
  orderSceneItem: op("PUT", "/studio/engine/scenes/{scene}/items/{id}/order", "StudioPlace", null),
  // What an item, its source and their filters hold, and the collection's transition
  readItemTransform: op("GET", "/studio/engine/scenes/{scene}/items/{id}/transform", null, "StudioItemTransform"),
  placeItemTransform: op("PUT", "/studio/engine/scenes/{scene}/items/{id}/transform", "StudioItemTransform",
    "StudioItemView"),
  listItemFilters: op("GET", "/studio/engine/scenes/{scene}/items/{id}/filters", null, "StudioFilterView[]"),
  readSourceSettings: op("GET", "/studio/engine/sources/{name}/settings", null, "object"),
  readSourceOptions: op("GET", "/studio/engine/sources/{name}/options", null, "array"),
  readFilterSettings: op("GET", "/studio/engine/sources/{name}/filters/{filter}/settings", null, "object"),
  readFilterOptions: op("GET", "/studio/engine/sources/{name}/filters/{filter}/options", null, "array"),
  readMediaStatus: op("GET", "/studio/engine/sources/{name}/media", null, "StudioMediaStatus"),
  readItemPicture: op("GET", "/studio/engine/scenes/{scene}/items/{id}/picture", null, "StudioPicture", ["w", "filters"]),
  readSourcePicture: op("GET", "/studio/engine/sources/{name}/picture", null, "StudioPicture", ["w", "filters", "scene", "item"]),
  readSceneThumbnail: op("GET", "/studio/engine/scenes/{scene}/thumbnail", null, "StudioPicture", ["w"]),
  readScreenStill: op("GET", "/studio/engine/screens/{id}/still", null, "StudioSourceStill", ["w", "window", "fresh"]),
  readSourceStill: op("GET", "/studio/engine/still", null, "StudioSourceStill", ["kind", "key", "value", "w", "fresh"]),
  saveItemScreenshot: op("POST", "/studio/engine/scenes/{scene}/items/{id}/screenshot", null, "StudioScreenshotResponse"),
  recordSource: op("POST", "/studio/engine/sources/{name}/record", "OnBody", "SourceRecording"),
  ungroupItem: op("POST", "/studio/engine/scenes/{scene}/items/{id}/ungroup", null, null),
  setSoundChannel: op("PUT", "/studio/engine/channels/{channel}", "NewChannel", null),
  clearSoundChannel: op("DELETE", "/studio/engine/channels/{channel}", null, null, ["canvas"]),
  setStudioMode: op("PUT", "/studio/engine/studio-mode", "OnBody", null),
  setPreviewScene: op("PUT", "/studio/engine/studio-mode/preview", "SceneBody", null),
  openWebWindow: op("POST", "/studio/engine/web-window", "WebWindowBody", null),
  swapStudioMode: op("POST", "/studio/engine/studio-mode/swap", null, null),
  studioModeTransition: op("POST", "/studio/engine/studio-mode/transition", "QuickBody", null),
  setStudioModeOptions: op("PUT", "/studio/engine/studio-mode/options", "StudioModeOptions", null),
  moveTBar: op("PUT", "/studio/engine/studio-mode/tbar", "StudioTBarRequest", "StudioTBar"),
  fadeToBlack: op("POST", "/studio/engine/black", null, "BlackState"),
  openProjector: op("POST", "/studio/engine/projectors", "StudioProjectorRequest", "StudioProjectorOpened"),
  closeProjectors: op("DELETE", "/studio/engine/projectors", null, null),
  listVstPlugins: op("GET", "/studio/engine/vst/plugins", null, "VstPluginList", ["rescan"]),
  readVstFilter: op("GET", "/studio/engine/sources/{name}/filters/{filter}/vst", null, "VstFilterState"),
  readSourceStatus: op("GET", "/studio/engine/sources/{name}/status", null, "StudioSourceStatus"),
  removeSourceFilter: op("DELETE", "/studio/engine/sources/{name}/filters/{filter}", null, null),
  readItemFilterSettings: op("GET", "/studio/engine/scenes/{scene}/items/{id}/filters/{filter}/settings", null, "object"),
  readItemFilterOptions: op("GET", "/studio/engine/scenes/{scene}/items/{id}/filters/{filter}/options", null, "array"),
  removeItemFilter: op("DELETE", "/studio/engine/scenes/{scene}/items/{id}/filters/{filter}", null, null),
  controlMedia: op("POST", "/studio/engine/sources/{name}/media", "StudioMediaRequest", "StudioMediaStatus"),
  actOnWebPage: op("POST", "/studio/engine/sources/{name}/web", "StudioWebAction", null),
  renameSource: op("POST", "/studio/engine/sources/{name}/rename", "StudioRenameRequest", null),
  actOnVstFilter: op("POST", "/studio/engine/sources/{name}/filters/{filter}/vst", "StudioVstRequest", "StudioVstAnswer"),
  listSceneAudio: op("GET", "/studio/engine/scenes/{scene}/audio", null, "StudioAudioEntry[]", ["canvas"]),
  changeSourceAudio: op("PUT", "/studio/engine/sources/{name}/audio", "StudioAudioChange", null),
  // A source's settings, its filters and an item's own filters, changed
  changeSourceSettings: op("PUT", "/studio/engine/sources/{name}/settings", "StudioSettingsBody", null),
  editSourceFilter: op("POST", "/studio/engine/sources/{name}/filters/{filter}/edit", "StudioFilterDo", null),
  editItemFilter: op("POST", "/studio/engine/scenes/{scene}/items/{id}/filters/{filter}/edit", "StudioFilterDo", null),
  changeFilterSettings: op("PUT", "/studio/engine/sources/{name}/filters/{filter}/settings", "StudioSettingsBody", null),
  changeItemFilterSettings: op("PUT", "/studio/engine/scenes/{scene}/items/{id}/filters/{filter}/settings", "StudioSettingsBody", null),
  setItemFilterScope: op("PUT", "/studio/engine/scenes/{scene}/items/{id}/filters/scope", "StudioOwnBody", "StudioItemView"),
  addSourceFilter: op("POST", "/studio/engine/sources/{name}/filters", "StudioNewFilter", null),
  addItemFilter: op("POST", "/studio/engine/scenes/{scene}/items/{id}/filters", "StudioNewFilter", null),
  pasteSourceFiltersFrom: op("POST", "/studio/engine/sources/{name}/paste-filters", "FiltersFrom", null),
  pasteItemFiltersFrom: op("POST", "/studio/engine/scenes/{scene}/items/{id}/paste-filters", "FiltersFrom", null),
  setSourceDeinterlace: op("PUT", "/studio/engine/sources/{name}/deinterlace", "DeinterlaceBody", null),
  // The Studio's scenes and its edit history
  readScenes: op("GET", "/studio/engine/scenes", null, "StudioScenesState"),
  addScene: op("POST", "/studio/engine/scenes", "StudioSceneCreate", null),
  switchScene: op("POST", "/studio/engine/scenes/{scene}/current", null, null),
  moveScene: op("POST", "/studio/engine/scenes/{scene}/move", "StudioPlace", null),
  removeScene: op("DELETE", "/studio/engine/scenes/{scene}", null, null),
  setTopLayer: op("PUT", "/studio/engine/top-layer", "StudioTopLayerRequest", null),
  // The collection's sources, each with its filters, and a picture of one saved to a file
  listSources: op("GET", "/studio/engine/sources", null, "StudioSourceEntry[]"),
  listSourceFilters: op("GET", "/studio/engine/sources/{name}/filters", null, "StudioFilterView[]"),
  saveSourceScreenshot: op("POST", "/studio/engine/sources/{name}/screenshot", null, "StudioScreenshotResponse"),
  // What the collection hides on stream, and the help its sound gets
  readPrivacy: op("GET", "/studio/engine/privacy", null, "StudioPrivacy"),
  changePrivacy: op("PUT", "/studio/engine/privacy", "StudioPrivacyChange", "StudioPrivacy"),
  readAudioCare: op("GET", "/studio/engine/audio-care", null, "StudioAudioCare"),
  changeAudioCare: op("PUT", "/studio/engine/audio-care", "StudioAudioCareChange", "StudioAudioCare"),
  readMonitoring: op("GET", "/studio/engine/monitoring", null, "StudioMonitoring"),
  readLevels: op("POST", "/studio/engine/levels", "StudioLevelsRequest", "object"),
  // The OBS Studio on this computer
  readObsScenes: op("GET", "/obs/scenes", null, "ObsScenes"),
  readObsInputs: op("GET", "/obs/inputs", null, "ObsInput[]"),
  readObsStream: op("GET", "/obs/stream", null, "ObsStreamState"),
  switchObsScene: op("POST", "/obs/scene", "ObsSceneRequest", null),
  setObsSourceVisible: op("POST", "/obs/source", "ObsSourceVisibilityRequest", null),
  muteObsInput: op("POST", "/obs/input/mute", "ObsMuteRequest", null),
  switchObsStream: op("POST", "/obs/stream", "OnBody", "ObsStreamState"),
  readObsHealth: op("GET", "/obs/health", null, "ObsHealthAnswer"),
  checkObsHealth: op("POST", "/obs/health", null, "ObsHealthAnswer"),
  readObsSwitcher: op("GET", "/obs/switcher", null, "ScenesConfig"),
  changeObsSwitcher: op("PUT", "/obs/switcher", "ScenesConfigPatch", "ScenesConfig"),
  // A design's theme in OBS
  readObsTheme: op("GET", "/obs/theme", null, "ObsThemeView|null"),
  proposeThemePlan: op("GET", "/designs/{id}/obs", null, "ThemePlanProposal"),
  putThemeInObs: op("POST", "/designs/{id}/obs", "ThemePlan", "ObsThemeResult"),
  takeObsThemeOut: op("DELETE", "/obs/theme", null, "ObsThemeResult"),
  // Where Corvalith reaches OBS, and what OBS's own settings file says
  readObsLink: op("GET", "/obs", null, "ObsLinkStatus"),
  saveObsLink: op("PUT", "/obs", "ObsLinkSettings", "ObsLinkStatus"),
  detectObs: op("GET", "/obs/detect", null, "ObsDetection"),
  followObsSettings: op("POST", "/obs/detect", null, "ObsLinkStatus"),
  startVertical: op("POST", "/studio/engine/vertical", "VerticalBody", null),
  stopVertical: op("DELETE", "/studio/engine/vertical", null, null),
  readHistory: op("GET", "/studio/engine/history", null, "StudioHistory"),
  undoEdit: op("POST", "/studio/engine/undo", null, "StudioHistoryStep"),
  redoEdit: op("POST", "/studio/engine/redo", null, "StudioHistoryStep"),
  // The Studio clipboard: one copied item with its sources, or one set of copied filters
  readClipboard: op("GET", "/studio/engine/clipboard", null, "StudioClipboard"),
  clearClipboard: op("DELETE", "/studio/engine/clipboard", null, null),
  copyItem: op("POST", "/studio/engine/clipboard/source", "StudioCopyItem", "StudioClipboard"),
  copyFilters: op("POST", "/studio/engine/clipboard/filters", "StudioFiltersTarget", "StudioClipboard"),
  pasteItem: op("POST", "/studio/engine/clipboard/paste/source", "StudioPasteItem", "StudioPasted"),
  pasteFilters: op("POST", "/studio/engine/clipboard/paste/filters", "StudioFiltersTarget", "StudioPastedFilters"),
  setTransition: op("PUT", "/studio/engine/transition", "StudioTransitionChoice", null),
  addNamedTransition: op("POST", "/studio/engine/transitions", "NamedTransitionInput", "NamedTransition"),
  editNamedTransition: op("PUT", "/studio/engine/transitions/{name}", "NamedTransitionPatch", "NamedTransition"),
  renameNamedTransition: op("POST", "/studio/engine/transitions/{name}/rename", "RenameTransitionBody", "NamedTransition"),
  duplicateNamedTransition: op("POST", "/studio/engine/transitions/{name}/duplicate", "DuplicateTransitionBody", "NamedTransition"),
  removeNamedTransition: op("DELETE", "/studio/engine/transitions/{name}", null, null),
  makeTransitionDefault: op("PUT", "/studio/engine/transitions/{name}/default", null, null),
  setTransitionRule: op("PUT", "/studio/engine/transition-matrix", "TransitionMatrixBody", null),
  setQuickTransitions: op("PUT", "/studio/engine/quick-transitions", "QuickListBody", null),
  readTransitionKindSettings: op("GET", "/studio/engine/transitions/{kind}/settings", null, "object"),
  // What a source can be: the kinds on offer, and the displays and windows a capture can show
  listSourceKinds: op("GET", "/studio/engine/kinds", null, "StudioKinds"),
  readKindOptions: op("GET", "/studio/engine/kinds/{id}/options", null, "array"),
  readKindDefaults: op("GET", "/studio/engine/kinds/{id}/defaults", null, "object"),
  listScreens: op("GET", "/studio/engine/screens", null, "StudioScreen[]"),
  listWindows: op("GET", "/studio/engine/apps", null, "array"),
  // The vertical picture's follow state, the log in the file manager, the local speech models
  readVerticalFollow: op("GET", "/studio/engine/vertical/follow", null, "StudioVerticalFollow"),
  setVerticalFollow: op("PUT", "/studio/engine/vertical/follow", "FollowSet", "StudioVerticalFollow"),
  // A shortcut field waiting for a key lets the global shortcuts go until it stops.
  captureKeys: op("POST", "/studio/engine/keys/capture", "CaptureKeys", null),
  // A mic alert of the live watch answered "this is fine": it stays away this stream.
  silenceLiveAlert: op("POST", "/studio/engine/live-alerts/silence", "SilenceAlert", null),
  searchTranscript: op("GET", "/transcript", null, "TranscriptLine[]", ["q", "since"]),
  readStudioSettings: op("GET", "/studio/engine/settings", null, "StudioEngineSettings"),
  saveStudioSettings: op("PUT", "/studio/engine/settings", "StudioEngineSettings", "StudioSettingsSaved"),
  readStudioStats: op("GET", "/studio/engine/stats", null, "StudioEngineStats"),
  readStudioCaptions: op("GET", "/studio/engine/captions", null, "StudioCaptions"),
  setStudioCaptions: op("PUT", "/studio/engine/captions", "StudioCaptionsRequest", "StudioCaptions"),
  showStudioLog: op("POST", "/studio/engine/log/show", null, null),
  listSpeechModels: op("GET", "/speech/models", null, "SpeechModel[]"),
  deleteSpeechModel: op("DELETE", "/speech/models/{id}", null, "SpeechModel[]"),
  changeTransitionKindSettings: op("PUT", "/studio/engine/transitions/{kind}/settings", "TransitionKindSettingsBody", null),
  // A scene's own transition into it, and an item's as it is shown or hidden
  setSceneTransition: op("PUT", "/studio/engine/scenes/{scene}/transition", "SceneTransitionBody", null),
  setItemTransition: op("PUT", "/studio/engine/scenes/{scene}/items/{id}/transition", "ItemTransitionBody", null),
  // Go live: the destinations and the switches of the saved go-live configuration
  readGoLive: op("GET", "/golive", null, "GoLiveView"),
  readIngest: op("GET", "/golive/ingest", null, "GoLiveIngest"),
  newIngestKey: op("POST", "/golive/new-key", null, null),
  readQualityOptions: op("GET", "/golive/quality-options", null, "GoLiveQualityOptionsResponse"),
  addDestination: op("POST", "/golive/destinations", "GoLiveDestinationCreate", "DestinationConfig"),
  orderDestinations: op("PUT", "/golive/destinations", "GoLiveOrderRequest", "GoLiveConfig"),
  removeDestination: op("DELETE", "/golive/destinations/{id}", null, null),
  testDestination: op("POST", "/golive/destinations/{id}/test", null, "ReachResult"),
  testServer: op("POST", "/golive/test", "GoLiveTestRequest", "ReachResult"),
  resumeDestination: op("POST", "/golive/resume/{id}", null, null),
  checkUpload: op("POST", "/golive/upload-check", null, "UploadMeasurement"),
  setEnhanced: op("PUT", "/golive/destinations/{id}/enhanced", "GoLiveEnhancedRequest", "GoLiveConfig"),
  setLight: op("PUT", "/golive/destinations/{id}/light", "OnBody", "GoLiveConfig"),
  setDestinationQuality: op("PUT", "/golive/destinations/{id}/quality", "SetDestinationQualityRequest", "GoLiveView"),
  setProtection: op("PUT", "/golive/protection", "GoLiveProtectionRequest", "GoLiveConfig"),
  setAutoQuality: op("PUT", "/golive/auto-quality", "GoLiveAutoQualityRequest", "GoLiveConfig"),
  readGoLivePicture: op("GET", "/golive/picture", null, "GoLivePicture"),
  sendObsHere: op("POST", "/golive/obs/setup", null, "ObsSetupView"),
  putObsBack: op("POST", "/golive/obs/restore", null, "ObsSetupView"),
  sendVerticalHere: op("POST", "/golive/vertical/obs/setup", null, "VerticalSetupView|null"),
  putVerticalBack: op("POST", "/golive/vertical/obs/restore", null, "VerticalSetupView|null"),
  setVerticalSource: op("PUT", "/golive/vertical/source", "GoLiveVerticalSourceRequest", "GoLiveConfig"),
  setVerticalCut: op("PUT", "/golive/vertical/cut", "CutConfig", "GoLiveConfig"),
  findFfmpeg: op("POST", "/golive/ffmpeg", null, "FfmpegState"),
  setGoLiveAdvanced: op("PUT", "/golive/advanced", "GoLiveAdvanced", "GoLiveConfig"),
  listNetworks: op("GET", "/golive/networks", null, "NetworkInterface[]"),
  setAitumOk: op("PUT", "/golive/aitum", "GoLiveAitumRequest", "GoLiveConfig"),
  // The built-in Studio's stream for going live
  readStudioStream: op("GET", "/studio/engine/stream", null, "StudioStreamState|null"),
  setStudioStreaming: op("POST", "/studio/engine/stream", "StreamBody", null),
  // The show: its start, the countdown's skip and cancel, and the cut to the live scene
  readShow: op("GET", "/show", null, "ShowAnswer"),
  startShow: op("POST", "/show/start", "ShowStartRequest", "ShowAnswer"),
  skipCountdown: op("POST", "/show/countdown/skip", null, "ShowAnswer"),
  cancelCountdown: op("POST", "/show/countdown/cancel", null, "ShowAnswer"),
  cutToLive: op("POST", "/show/live-scene", null, "ShowAnswer"),
  endShow: op("POST", "/show/end", "ShowEndRequest", "ShowAnswer"),
  // The pre-flight checklist and the fixes its rows offer
  readPreflight: op("GET", "/show/preflight", null, "PreflightView"),
  fixPreflight: op("POST", "/show/preflight/fix", "PreflightFixRequest", "PreflightView"),
  // The show settings, changed by the members sent
  readShowConfig: op("GET", "/show/config", null, "ShowConfig"),
  changeShowConfig: op("PUT", "/show/config", "ShowConfigPatch", "ShowConfig"),
  // Stream info: what is saved and what each platform takes, putting it on the
  // platforms, the category pickers and the presets
  readStreamInfo: op("GET", "/stream-info", null, "StreamInfoView"),
  applyStreamInfo: op("POST", "/stream-info/apply", "StreamInfoApplyRequest", "StreamInfoApplied"),
  searchCategories: op("GET", "/stream-info/categories", null, "CategorySearch", ["platform", "q"]),
  categoriesEverywhere: op("GET", "/stream-info/categories/as", null, "CategoriesAs", ["q"]),
  makePreset: op("POST", "/stream-info/presets", "PresetCreate", "Preset"),
  replacePreset: op("PUT", "/stream-info/presets/{id}", "PresetReplace", "PresetSaved"),
  deletePreset: op("DELETE", "/stream-info/presets/{id}", null, null),
};

// Routes the pages are waiting for: until one is built, its page says plainly
// that the feature comes later. The tests fail once one of them is built, so
// that its page is given the feature then.
export const waiting = [
  "GET /designs",
];

// The live socket's frames that pages listen to, with the shape of their data.
export const liveFrames = {
  hello: "Hello",
  status: "EngineStatus",
  queue: "AlertQueueState",
  event: "Event",
  goals: "GoalView[]",
  links: "LinksResponse",
  notice: "Notice",
  update: "UpdateStatus",
  resync: "Resync",
  show: "ShowAnswer",
  marker: "Marker",
  lane: "LaneFrame",
  counter: "CounterFrame",
  golive: "GoLiveView",
  obs_health: "ObsHealth",
  auto_config: "AutoConfigView",
  live_alert: "LiveAlert",
};

export const shapes = {
  ObsLinkStatus: {
    auto: "boolean", detail: "string|null", has_password: "boolean", host: "string", port: "integer",
    scene: "string|null", state: "string", status: "ObsProbe|null", version: "string|null",
  },
  ObsProbe: { obs_version: "string", scene: "string", websocket_version: "string" },
  ObsOverlayPlacement: { created: "boolean", scene: "string", source: "string" },
  ObsLinkSettings: { host: "string", port: "integer", password: "string|null|absent" },
  ObsDetection: {
    found: "boolean", has_password: "boolean", in_use: "boolean", port: "integer|null", reason: "string|null",
    server_enabled: "boolean",
  },
  ObsHealthAnswer: { health: "ObsHealth|null" },
  ObsHealth: {
    at: "integer", streaming: "boolean", cpu: "number", memory_mb: "number", disk_gb: "number", fps: "number",
    render_skipped_pct: "number", encoder_skipped_pct: "number", dropped_pct: "number", bitrate_kbps: "number",
    warnings: "ObsHealthWarning[]",
  },
  ObsHealthWarning: { id: "string", level: "string", message: "string", hint: "string" },
  ScenesConfigPatch: {
    brb_scene: "string|null|absent", brb_on_ads: "boolean|absent", brb_when_black: "boolean|absent",
    away_minutes: "integer|absent", vertical_clips: "boolean|absent", vertical_fill: "boolean|absent",
    clip_captions: "boolean|absent", clip_on_big_moments: "boolean|absent", event_rules: "array|absent",
    game_scenes: "array|absent", voice_commands: "boolean|absent", clip_by_voice: "boolean|absent",
    keep_transcript: "boolean|absent",
  },
  ScenesConfig: {
    chat_enabled: "boolean", chat_allowed: "array", hotkeys: "array", brb_scene: "string|null", brb_on_ads: "boolean",
    brb_when_black: "boolean", brb_mute: "array", clip_command: "boolean", clip_on_big_moments: "boolean",
    vertical_clips: "boolean", vertical_fill: "boolean", away_minutes: "integer", clip_by_voice: "boolean",
    clip_captions: "boolean", voice_commands: "boolean", keep_transcript: "boolean", game_scenes: "array",
    event_rules: "array",
  },
  ShowAnswer: { show: "ShowRun|null" },
  ShowStartRequest: { force: "boolean|absent", stream: "boolean|null|absent" },
  ShowEndRequest: { now: "boolean|absent" },
  ShowRun: {
    id: "string", phase: "string", started_at: "integer", countdown_ends_at: "integer|null",
    live_scene: "string|null", ended_at: "integer|null", steps: "ShowStep[]",
  },
  ShowStep: { id: "string", label: "string", status: "string", detail: "string" },
  PreflightView: { checks: "ChecklistRow[]", ready: "boolean" },
  ChecklistRow: { id: "string", label: "string", status: "string", detail: "string", fix: "ChecklistFix|null" },
  ChecklistFix: { label: "string", href: "string" },
  PreflightFixRequest: { action: "string" },
  ShowConfig: {
    preset_id: "string|null", starting_scene: "string|null", countdown_s: "integer", live_scene: "string|null",
    alerts_on: "boolean", discord: "boolean", bot_on: "boolean", replay_buffer: "boolean", start_stream: "boolean",
    ending_scene: "string|null", stop_stream: "boolean", stop_delay_s: "integer", recap_message: "string|null",
    mic_sources: "array", cam_sources: "array", min_disk_gb: "integer", platforms: "array", at_zero: "ShowAtZero",
    watch: "ShowWatch",
  },
  ShowAtZero: {
    switch: "boolean", unmute: "boolean", start_stream: "boolean", record: "boolean", chat: "string|null", marker: "boolean",
  },
  ShowWatch: {
    on: "boolean", mic_silent_s: "integer", camera_black_s: "integer", camera_frozen_s: "integer",
    destination_down_s: "integer",
  },
  ShowConfigPatch: {
    preset_id: "string|null|absent", starting_scene: "string|null|absent", countdown_s: "integer|absent",
    live_scene: "string|null|absent", alerts_on: "boolean|absent", discord: "boolean|absent", bot_on: "boolean|absent",
    replay_buffer: "boolean|absent", start_stream: "boolean|absent", ending_scene: "string|null|absent",
    stop_stream: "boolean|absent", stop_delay_s: "integer|absent", recap_message: "string|null|absent",
    mic_sources: "array|absent", cam_sources: "array|absent", min_disk_gb: "integer|absent", platforms: "array|absent",
    at_zero: "ShowAtZero|absent", watch: "ShowWatch|absent",
  },
  StreamInfo: {
    title: "string|null|absent", category: "Category|null|absent", tags: "array|null|absent",
    language: "string|null|absent", description: "string|null|absent", thumbnail: "string|null|absent",
    per: "object|absent",
  },
  Category: { name: "string", ids: "object|absent" },
  Preset: { id: "string", name: "string", info: "StreamInfo", updated_at: "integer" },
  PresetCreate: { name: "string", info: "StreamInfo" },
  PresetReplace: { name: "string", info: "StreamInfo" },
  PresetSaved: { id: "string", name: "string", updated_at: "integer" },
  PlatformResult: {
    platform: "string", ok: "boolean", applied: "array", skipped: "array", error: "PlatformError|null",
    waiting: "boolean|absent", category: "string|absent",
  },
  PlatformError: { code: "string", message: "string", hint: "string|null" },
  StreamInfoHistoryEntry: { info: "StreamInfo", at: "integer", results: "PlatformResult[]" },
  PlatformEditState: { platform: "string", connected: "boolean", can_edit: "boolean", needs: "string|null", supports: "object" },
  StreamInfoView: {
    last: "StreamInfoHistoryEntry|null", presets: "Preset[]", history: "StreamInfoHistoryEntry[]",
    platforms: "PlatformEditState[]",
  },
  StreamInfoApplyRequest: { info: "StreamInfo", platforms: "array|absent" },
  StreamInfoApplied: { results: "PlatformResult[]", ok: "integer", failed: "integer" },
  CategoryHit: { id: "string", name: "string", image_url: "string|null" },
  CategorySearch: { platform: "string", items: "CategoryHit[]" },
  CategoriesAs: { items: "array" },
  ModulesConfig: {
    eight_ball: "object", roulette: "object", duel: "object", dice: "object", followage: "object",
    watchtime: "object", uptime: "object", game_title: "object", shoutout: "object", quotes: "object",
  },
  ModulesPatch: {},
  MusicConfig: { beat_input: "string|null", song: "string", file: "string|null" },
  MusicConfigPatch: { beat_input: "string|null|absent", song: "string|absent", file: "string|null|absent" },
  MusicNowPlaying: { playing: "boolean", level: "number|null", title: "string|null", artist: "string|null" },
  MusicView: {
    config: "MusicConfig", now: "MusicNowPlaying", beat_problem: "string|null", song_problem: "string|null",
  },
  StudioEngineStatus: {
    available: "boolean", running: "boolean", version: "string|null", renderer: "string|null", detail: "string|null",
    recovered: "StudioRecovered|absent", safe_mode: "object|null|absent",
  },
  StudioRecovered: { record: "boolean", replay: "boolean", live: "boolean", again: "array", failed: "array" },
  StudioSwitchRequest: { on: "boolean" },
  StudioOutputState: {},
  StudioLog: { file: "string", lines: "array" },
  StudioItemView: {
    id: "integer", name: "string", kind: "string", visible: "boolean", show: "string", locked: "boolean",
    audio: "boolean", group: "boolean", blend: "string", scale_filter: "string", srgb_off: "boolean",
    frame: "array", children: "StudioItemView[]", show_transition: "string|null", hide_transition: "string|null",
    deinterlace: "string|null", top_field_first: "boolean", media: "boolean", own_filters: "boolean",
  },
  StudioAddItemRequest: {
    kind: "string|absent", name: "string|absent", settings: "object|null|absent", existing: "string|null|absent",
    copy: "boolean|absent", group: "string|null|absent", items: "array|null|absent", fit: "boolean|absent",
  },
  StudioItemBoxRequest: { x: "number", y: "number", w: "number", h: "number", save: "boolean|absent" },
  StudioItemBoxes: { items: "StudioItemBoxEntry[]", save: "boolean|absent", reason: "string|absent" },
  StudioItemBoxEntry: { id: "integer", x: "number", y: "number", w: "number", h: "number" },
  StudioItemEdit: { do: "string" },
  StudioItemTransform: {
    x: "number", y: "number", rotation: "number", scale_x: "number", scale_y: "number", alignment: "integer",
    bounds: "string", bounds_alignment: "integer", bounds_width: "number", bounds_height: "number",
    crop_left: "integer", crop_top: "integer", crop_right: "integer", crop_bottom: "integer",
    width: "integer|absent", height: "integer|absent",
  },
  StudioFilterView: { name: "string", kind: "string", enabled: "boolean", scope: "string|absent" },
  StudioSourceEntry: { name: "string", kind: "string", scenes: "array", capture: "integer|absent" },
  StudioSceneCreate: { name: "string", vertical: "boolean|absent" },
  StudioTopLayerRequest: { scene: "string|null" },
  StudioPrivacy: { hide_notifications: "boolean", hide_apps: "array", supported: "boolean" },
  StudioPrivacyChange: { hide_notifications: "boolean", hide_apps: "array" },
  // "ducking": {"voices": [names], "music": [names], "depth_db": -40 to -3}.
  StudioAudioCare: { ducking: "object|null", loudness_lufs: "number|null" },
  StudioAudioCareChange: { ducking: "object|null", loudness_lufs: "number|absent" },
  StudioMonitoring: { devices: "StudioDevice[]", current: "StudioDevice" },
  StudioDevice: { name: "string", id: "string" },
  StudioLevelsRequest: { names: "array", window: "string|null|absent", canvas: "string|absent" },
  StudioRemuxRequest: { file: "string" },
  StudioRemuxStarted: { to: "string" },
  ScreenAccess: { granted: "boolean" },
  StudioTransitionChoice: { kind: "string", ms: "integer" },
  NamedTransition: { name: "string", kind: "string", ms: "integer", settings: "object", default: "boolean" },
  TransitionMatrixBody: { from: "string|null|absent", to: "string|null|absent", transition: "string|null|absent" },
  QuickListBody: { list: "array" },
  NamedTransitionPatch: {
    ms: "integer|null|absent", kind: "string|null|absent", default: "boolean|null|absent", settings: "any|absent",
  },
  RenameTransitionBody: { name: "string" },
  DuplicateTransitionBody: { name: "string|null|absent" },
  TransitionKindSettingsBody: { settings: "any" },
  SceneTransition: { kind: "string", ms: "integer" },
  SceneTransitionBody: { transition: "SceneTransition|null|absent" },
  ItemTransitionBody: { show: "boolean", transition: "SceneTransition|null|absent" },
  EncoderSettingsBody: { settings: "object|absent" },
  EncoderOptions: { options: "array", values: "object" },
  NamedTransitionInput: {
    name: "string", kind: "string|absent", ms: "integer|absent", settings: "object|absent", default: "boolean|absent",
  },
  PausedBody: { paused: "boolean" },
  PreviewBody: { rect: "PreviewRect|null|absent", program: "PreviewRect|null|absent", vertical: "PreviewRect|null|absent" },
  PreviewRect: {
    x: "number", y: "number", w: "number", h: "number", vh: "number|absent", canvas: "CanvasBox|null|absent",
    bg: "integer|absent", stripe: "integer|absent", holes: "PreviewHole[]|absent", opacity: "number|absent",
    shade: "number|absent",
  },
  PreviewHole: { x: "number", y: "number", w: "number", h: "number", r: "number|absent" },
  CanvasBox: { x: "number", y: "number", w: "number", h: "number" },
  CursorBody: { cursor: "string" },
  PreviewSelectionBody: { scene: "string|absent", id: "integer|absent", also: "array|absent", frames: "boolean|absent",
    guides: "boolean|absent" },
  BrbBody: { on: "boolean" },
  VstPluginList: { why: "string|null", available: "boolean", plugins: "array" },
  VstFilterState: { running: "boolean", problem: "string|null", changed: "boolean" },
  StudioVstRequest: { do: "string" },
  StudioVstAnswer: { running: "boolean|absent", problem: "string|null|absent", changed: "boolean|absent", saved: "boolean|absent" },
  StudioMediaRequest: { do: "string|null|absent", seek_ms: "integer|null|absent" },
  StudioWebAction: { do: "string" },
  StudioRenameRequest: { name: "string", vertical: "boolean|absent" },
  StudioAudioEntry: {
    name: "string", kind: "string", channel: "integer|null", volume_db: "number", muted: "boolean", monitor: "string",
    balance: "number", sync_ms: "integer", mono: "boolean", tracks: "array", active: "boolean",
    push_to_talk: "boolean", push_to_talk_ms: "integer", push_to_mute: "boolean", push_to_mute_ms: "integer",
    mic: "boolean", shown: "boolean", vertical_linked: "boolean", global_main: "boolean", global_vertical: "boolean",
  },
  StudioScenesState: {
    current: "string|null", scenes: "StudioSceneEntry[]", named_transitions: "NamedTransition[]", preview: "string|null",
    black: "boolean", vertical: "StudioVerticalCanvas|null|absent", studio_options: "StudioModeOptions|absent",
  },
  StudioModeOptions: { swap: "boolean", duplicate_scene: "boolean", duplicate_sources: "boolean", double_click: "boolean" },
  QuickBody: { quick: "SceneTransition|null|absent" },
  StudioPlace: { to: "integer" },
  StudioItemCrop: { left: "integer", top: "integer", right: "integer", bottom: "integer", save: "boolean|absent" },
  StudioItemGroup: { group: "integer|null" },
  StudioNewFilter: { kind: "string", name: "string", settings: "object|null|absent" },
  FiltersFrom: { from: "string|absent", from_item: "StudioItemRef|null|absent" },
  StudioItemRef: { scene: "string", id: "integer" },
  DeinterlaceBody: { mode: "string", top_field_first: "boolean|absent" },
  MomentsConfig: {
    big_tip: "integer", big_gift_value: "integer", big_sub_gift: "integer", raid_viewers: "integer",
    first_chatters: "boolean", sound: "string", volume: "integer", markers: "boolean", spike_factor: "integer",
    spike_min: "integer", twitch_markers: "boolean", youtube_chapters: "boolean",
  },
  MomentsConfigPatch: {
    big_tip: "integer|absent", big_gift_value: "integer|absent", big_sub_gift: "integer|absent",
    raid_viewers: "integer|absent", first_chatters: "boolean|absent", sound: "string|absent", volume: "integer|absent",
    markers: "boolean|absent", spike_factor: "integer|absent", spike_min: "integer|absent",
    twitch_markers: "boolean|absent", youtube_chapters: "boolean|absent",
  },
  LaneItem: {
    id: "string", kind: "string", title: "string", detail: "string|null", platform: "string", event_id: "string",
    at: "integer",
  },
  LaneFrame: { items: "LaneItem[]", added: "LaneItem|null", sound: "string", volume: "integer" },
  ShowAlerts: { alerts: "array" },
  StudioVerticalCanvas: { width: "integer", height: "integer", scenes: "StudioSceneEntry[]", current: "string" },
  VerticalBody: { scene: "string" },
  ObsScenes: { current: "string|null", scenes: "ObsScene[]" },
  ObsScene: { name: "string", items: "ObsSceneItem[]" },
  ObsSceneItem: { id: "integer", source: "string", enabled: "boolean", kind: "string|null" },
  ObsInput: { name: "string", kind: "string" },
  ObsStreamState: { streaming: "boolean" },
  ThemePlan: {
    prefix: "string", screens: "ScreenPlan[]", switch_to_starting: "boolean|absent", hide_old: "array|absent",
    alert_style: "boolean|absent", mic_on_breaks: "boolean|absent",
  },
  ScreenPlan: { key: "string", place: "object", under: "string|null|absent", role: "string|null|absent" },
  ThemeStep: { id: "string", label: "string", status: "string", detail: "string" },
  ObsThemeScreen: { key: "string", name: "string", scene: "string", role: "string|null", found: "boolean|null" },
  ObsThemeView: { design_id: "string", design_name: "string", at: "integer", screens: "ObsThemeScreen[]" },
  ObsThemeResult: { steps: "ThemeStep[]", applied: "ObsThemeView|null" },
  ThemePlanProposal: {
    plan: "ThemePlan", screens: "array", obs_scenes: "array", obs_cameras: "array", old_widgets: "array",
    applied: "ObsThemeView|null",
  },
  ObsSceneRequest: { scene: "string" },
  ObsSourceVisibilityRequest: { scene: "string", item_id: "integer", visible: "boolean" },
  ObsMuteRequest: { input: "string", muted: "boolean" },
  StudioSceneEntry: {
    name: "string", items: "integer", current: "boolean", preview: "boolean", transition: "SceneTransition|null",
  },
  StudioHistory: { undo: "array", redo: "array" },
  StudioKinds: {
    inputs: "StudioKind[]", filters: "StudioKind[]", transitions: "StudioKind[]", encoders: "StudioKind[]",
    outputs: "StudioKind[]",
  },
  StudioKind: { id: "string", name: "string" },
  StudioScreen: { index: "integer", name: "string", width: "integer", height: "integer", main: "boolean" },
  StudioVerticalFollow: {
    on: "boolean", scene: "string|null", item: "integer|null", found: "boolean", face: "boolean", what: "string|null",
  },
  FollowSet: { scene: "string|null|absent", item: "integer|null|absent", what: "string|null|absent" },
  CaptureKeys: { on: "boolean" },
  TranscriptLine: { at: "integer", text: "string" },
  StudioEngineSettings: {
    width: "integer", height: "integer", fps: "integer", encoder: "string", video_kbps: "integer",
    audio_kbps: "integer", record_format: "string", record_folder: "string|null|absent", record_folder_default: "string|absent",
    record_quality: "string|absent", record_scale: "integer[]|null|absent", record_kbps: "integer|absent",
  },
  StudioSettingsSaved: { settings: "StudioEngineSettings", restart: "string|null", restart_detail: "string|absent" },
  StudioEngineStats: {
    engine: "object", scene: "string|null", collection_id: "string|null", profile_id: "string|null",
    history: "object", canvas: "object", stream: "object|null", recording: "object|null", disk_free_mb: "integer",
    replay: "object|null", virtualcam: "object|null", ndi: "object|null", captures: "CaptureProblem[]",
    sources: "array", remux: "object|null", sidechain_cycles: "array|absent", health: "StudioStreamHealth|absent",
    delay: "object|absent",
  },
  StudioStreamHealth: { score: "integer", verdict: "string", reason: "string|absent", detail: "string|absent" },
  CaptureProblem: { source: "string", kind: "string", problem: "string" },
  StudioCaptions: {
    access: "string", on: "boolean", engine: "string|null", source: "string|null", text: "string",
    error: "string|null", clips_said: "integer", sentence: "object", done: "array", box: "boolean",
  },
  StudioCaptionsRequest: {
    on: "boolean|absent", ask: "boolean|absent", source: "string|absent", engine: "string|absent",
    model: "string|absent", language: "string|absent",
  },
  SpeechModel: {
    id: "string", label: "string", mb: "integer", state: "string", percent: "integer|absent", reason: "string|absent",
  },
  StudioHistoryStep: { done: "string|null", undo: "string|null", redo: "string|null" },
  StudioSettingsBody: { settings: "object" },
  StudioFilterDo: { do: "string" },
  StudioOwnBody: { own: "boolean" },
  StudioClipboard: { kind: "string", name: "string", from: "string", count: "integer" },
  StudioCopyItem: { scene: "string", id: "integer" },
  StudioFiltersTarget: { name: "string", item: "object|null|absent" },
  StudioPasteItem: { scene: "string" },
  StudioPasted: { item: "StudioItemView", notes: "array" },
  StudioPastedFilters: { notes: "array" },
  QuoteBody: { text: "string" },
  Quote: { id: "integer", text: "string", added_by: "string", at: "integer" },
  CounterChange: { op: "string", amount: "integer|null|absent" },
  CounterCreate: {
    name: "string", command: "string|null|absent", reply: "string|absent", enabled: "boolean|absent", value: "integer|absent",
  },
  CounterEdit: {
    command: "string|null|absent", reply: "string|absent", enabled: "boolean|absent", value: "integer|absent",
  },
  Counter: { name: "string", value: "integer", command: "string|null", reply: "string", enabled: "boolean" },
  CounterFrame: { name: "string", value: "integer" },
  BrbState: { on: "boolean", scene: "string" },
  MarkerBody: { label: "string|null|absent" },
  ClipBody: { label: "string|null|absent" },
  Marker: {
    id: "integer", at: "integer", offset_ms: "integer|null", kind: "string", label: "string",
    platform: "string|null", clip: "boolean",
  },
  ClipsView: { folder: "string", ffmpeg_ready: "boolean", youtube_connected: "boolean", clips: "ClipEntry[]" },
  ClipEntry: {
    id: "string", name: "string", kind: "string", ext: "string", size: "integer", modified: "integer",
    has_captions: "boolean",
  },
  ClipJob: {
    id: "string", kind: "string", label: "string", state: "string", progress: "number", output: "string|absent",
    link: "string|absent", error: "ClipJobError|absent", started: "integer", finished: "integer|absent",
  },
  ClipJobError: { message: "string", hint: "string" },
  ClipSaved: { saved: "boolean", path: "string|null", marker: "Marker" },
  StudioPicture: { image: "string|null" },
  StudioSourceStill: { image: "string|null", waiting: "boolean|absent", error: "string|null|absent" },
  StudioScreenshotResponse: { file: "string" },
  SourceRecording: { file: "string|null" },
  NewChannel: {
    global_main: "boolean|null|absent", global_vertical: "boolean|null|absent", kind: "string", name: "string",
    settings: "object|null|absent",
  },
  BlackState: { black: "boolean" },
  WebWindowBody: { name: "string", url: "string" },
  StudioTBarRequest: { at: "number", release: "boolean|absent" },
  StudioTBar: { active: "boolean", at: "number" },
  StudioProjectorRequest: { what: "string", name: "string|null|absent", screen: "integer|null|absent", on_top: "boolean|absent" },
  StudioProjectorOpened: { id: "integer" },
  SceneBody: { scene: "string" },
  PausedState: { paused: "boolean" },
  StudioStreamState: {
    active: "boolean", reconnecting: "boolean", error: "string|null|absent", reconnecting_reason: "string|absent",
    bytes: "integer|absent", frames: "integer|absent", dropped: "integer|absent", seconds: "number|null|absent",
    failed: "boolean|absent", reason: "string|absent", detail: "string|absent", attempts: "integer|absent",
    refused: "boolean|absent", link: "object|absent", delay_mb: "number|absent", encoder: "string|null|absent",
  },
  StudioSourceStatus: {
    camera: "object|absent", web_text: "object|null|absent", page: "object|absent", app_on: "array|absent",
  },
  StudioMediaStatus: { state: "string", time_ms: "integer", duration_ms: "integer", file_bytes: "integer|absent" },
  RemoteControlStatus: {
    enabled: "boolean", port: "integer", lan: "boolean", has_password: "boolean", clients: "integer",
    listening: "boolean", error: "string|null", password: "string|absent",
  },
  RemoteControlPatch: { enabled: "boolean|absent", port: "integer|absent", lan: "boolean|absent" },
  StreamBody: { on: "boolean", discard_delay: "boolean|absent" },
  RemoteControlPassword: { password: "string" },
  CameraBody: { on: "boolean", source: "string|null|absent" },
  VirtualCameraState: { active: "boolean", every_app: "boolean|absent" },
  CameraSetupBody: { every_app: "boolean" },
  VirtualCameraSetup: { every_app_possible: "boolean", every_app_on: "boolean", store: "boolean" },
  NdiBody: { on: "boolean", name: "string|null|absent" },
  NdiOutputState: { active: "boolean", name: "string|null" },
  ChapterBody: { name: "string|absent" },
  FolderBody: { folder: "string" },
  MissingFilesFound: { found: "object" },
  MissingFileRecord: {
    source: "string", parent: "string|null", kind: "string", key: "string", label: "string", path: "string",
  },
  ReplaceFileBody: {
    source: "string", parent: "string|null", kind: "string", key: "string", label: "string|absent", path: "string",
    to: "string",
  },
  CollectionIdBody: { id: "string" },
  CollectionSummary: { id: "string", name: "string", scenes: "integer", sources: "integer" },
  CollectionImportNote: { category: "string", name: "string", kind: "string", reason: "string" },
  CollectionImportPreview: {
    source: "string", id: "string", name: "string", scenes: "integer", sources: "integer", web_pages: "integer",
    scene_names: "array", truncated_scenes: "integer", device_resets: "CollectionImportNote[]",
    device_resets_total: "integer", blocked_pages: "array", skipped: "CollectionImportNote[]", skipped_total: "integer",
    missing: "array",
  },
  CollectionImported: { id: "string", name: "string", note: "string|absent" },
  LibraryEntry: { id: "string", name: "string" },
  LibraryListing: { current: "string", list: "LibraryEntry[]" },
  LibraryCreateBody: { name: "string", copy: "boolean|absent" },
  LibraryEntryId: { id: "string", note: "string|absent" },
  LibraryIdBody: { id: "string" },
  NameBody: { name: "string", vertical: "boolean|absent" },
  LibraryImportBody: { name: "string", doc: "object" },
  LibraryImported: { id: "string", name: "string", previous_id: "string" },
  AutoConfigView: {
    state: "string", job_id: "string|null", mode: "string", phase: "string|null", progress_pct: "integer",
    current_label: "string|null", elapsed_ms: "integer", estimated_total_ms: "integer", candidates: "array",
    upload_check: "object|null", upload_error: "string|null", picked: "object|null", duration_ms: "integer|null",
    error: "string|null", applied: "object|null", confirmed: "boolean", confirm_remaining_s: "integer",
    watch_remaining_s: "integer", first_minute_drops: "integer", first_minute_lags: "integer",
    rollback_offered: "boolean", rollback_trigger: "string|null", rollback_reason: "string|null",
    restored: "object|null",
  },
  AutoConfigBenchmarkRequest: {
    mode: "string|absent", fps_preference: "integer|absent", include_upload: "boolean|absent",
    max_seconds: "integer|absent",
  },
  AutoConfigApplyRequest: {
    encoder: "string|absent", video_encoder: "string|null|absent", encoder_settings: "object|absent",
    scale: "array|null|absent", fps: "integer|absent", video_kbps: "integer|absent", label: "string|absent",
  },
  EncodeBudgetRequest: { settings: "object" },
  EncodeBudgetResponse: {
    replay: "boolean", budget_mpx: "number|null", stream_mpx: "number", record_mpx: "number", shared: "boolean",
    why_not_shared: "string|null", level: "string",
  },
  UpdateStatus: {
    current: "string", latest: "string|null", channel: "string", blocked_while_live: "boolean",
    notes_url: "string|null", notes: "string|null", published_at: "string|null", can_install: "boolean",
    store: "boolean", checking: "boolean", checked_at: "integer|null", error: "ApiErrorBody|null",
    install: "UpdateInstall",
  },
  UpdateInstall: { phase: "string", version: "string|null", downloaded: "integer", total: "integer|null" },
  UpdateInstalling: { installing: "string" },
  UpdateRestarting: { restarting: "string" },
  ApiErrorBody: { code: "string", message: "string", hint: "string|null" },

  EngineSettings: {
    keep_chat_days: "integer", test_alerts: "boolean", bot_enabled: "boolean", auto_ban_on_sight: "boolean",
    theme: "string", reduced_motion: "string", low_motion_overlays: "boolean", lan_access: "boolean",
    api_keys_over_lan: "boolean", never_update_while_live: "boolean", launch_at_login: "boolean",
    close_to_tray: "boolean", language: "string", currency: "string", youtube_privacy: "string",
    crash_reports: "string",
  },
  SettingsPatch: {
    keep_chat_days: "integer|absent", test_alerts: "boolean|absent", bot_enabled: "boolean|absent",
    auto_ban_on_sight: "boolean|absent", theme: "string|absent", reduced_motion: "string|absent",
    low_motion_overlays: "boolean|absent", lan_access: "boolean|absent", api_keys_over_lan: "boolean|absent",
    never_update_while_live: "boolean|absent", launch_at_login: "boolean|absent", close_to_tray: "boolean|absent",
    language: "string|absent", currency: "string|absent", youtube_privacy: "string|absent",
    crash_reports: "string|absent",
  },

  CreatorLinksPatch: {
    twitch: "string|null|absent", youtube: "string|null|absent", kick: "string|null|absent",
    facebook: "string|null|absent", discord: "string|null|absent", instagram: "string|null|absent",
    x: "string|null|absent", tiktok: "string|null|absent", website: "string|null|absent",
    schedule_text: "string|null|absent", custom: "CustomLink[]|absent",
  },
  LinksResponse: {
    twitch: "string|null", youtube: "string|null", kick: "string|null", facebook: "string|null",
    discord: "string|null", instagram: "string|null", x: "string|null", tiktok: "string|null",
    website: "string|null", schedule_text: "string|null", custom: "CustomLink[]", resolved: "ResolvedLinks",
  },
  CustomLink: { label: "string", value: "string" },
  ResolvedLinks: {
    twitch: "string|null", youtube: "string|null", kick: "string|null", facebook: "string|null",
    discord: "string|null", instagram: "string|null", x: "string|null", tiktok: "string|null",
    website: "string|null", custom: "array", socials: "array", channel_name: "string|null",
    next_stream: "any", next_stream_at: "integer|null",
  },

  NewOverlay: {
    name: "string", preset: "string|absent", width: "integer|absent", height: "integer|absent",
    copy_from_id: "string|absent",
  },
  OverlayEdit: { name: "string", width: "integer", height: "integer", widgets: "Widget[]" },
  OverlayView: {
    id: "string", name: "string", url: "string", width: "integer", height: "integer", widgets: "Widget[]",
    updated_at: "integer", design: "object|null",
  },
  Widget: {
    id: "string", kind: "string", x: "integer", y: "integer", w: "integer", h: "integer",
    config: "object|absent", locked: "boolean|absent", hidden: "boolean|absent", rotation: "number|absent",
    opacity: "number|absent",
  },

  AlertRule: {
    id: "string", name: "string", enabled: "boolean", kinds: "array", platforms: "array",
    variations: "Variation[]", interrupt: "boolean",
  },
  Variation: {
    id: "string", name: "string", condition: "object|null", priority: "integer", weight: "integer",
    title: "string", body: "string", image: "string|null", sound: "string|null", volume: "integer",
    duration_ms: "integer", tts: "boolean", layout: "string", css: "string", anim: "object",
    custom_enabled: "boolean", html: "string", fields: "array", field_values: "object",
  },
  ClonePlatformRuleRequest: { platform: "string", rule: "AlertRule|null|absent" },
  SplitRules: {
    parent: "AlertRule", created: "AlertRule", sibling: "AlertRule|null", updated_overlay_ids: "array",
    updated_design_ids: "array",
  },
  TestAlertRequest: {
    kind: "string", platform: "string|absent", amount: "number|absent", design_id: "string|absent",
  },
  Accepted: { ok: "boolean" },
  AlertQueueState: { paused: "boolean", muted: "boolean", playing: "PlayingAlert|null", waiting: "WaitingAlert[]" },
  PlayingAlert: { alert: "RenderedAlert", started_at: "integer" },
  WaitingAlert: { alert: "RenderedAlert", priority: "integer", enqueued_at: "integer" },
  RenderedAlert: {
    alert_id: "string", event_id: "string", rule_id: "string|null", kind: "string", platform: "string",
    title: "string", body: "string", duration_ms: "integer", test: "boolean",
  },

  EventPage: { events: "Event[]", next_before: "integer|null" },
  Event: {
    id: "string", seq: "integer", platform: "string", channel: "object|null", source_id: "string|null",
    occurred_at: "integer", received_at: "integer", origin: "string", kind: "object", raw: "any|absent",
  },
  AlertDecision: { alerted: "boolean", reasons: "array" },

  GoalView: {
    id: "string", title: "string", kind: "string", target: "number", current: "number",
    currency: "string|null", starts_at: "integer", ends_at: "integer|null",
  },
  GoalAdjust: { delta: "number" },

  ApiKeysView: { keys: "ApiKeySummary[]", audit: "ApiKeyAuditEntry[]" },
  ApiKeySummary: {
    id: "string", name: "string", prefix: "string", scopes: "array", created_at: "integer",
    expires_at: "integer|null", last_used_at: "integer|null", revoked_at: "integer|null",
  },
  ApiKeyAuditEntry: {
    id: "string", key_id: "string", key_name: "string", method: "string", path: "string", status: "integer",
    at: "integer",
  },
  ApiKeyCreate: { name: "string", scopes: "array", expires_at: "integer|null|absent" },
  ApiKeyCreated: { key: "ApiKeySummary", token: "string" },

  // "device_code" (Twitch) or "browser".
  SignInStart: {
    flow: "string", user_code: "string|absent", verification_url: "string|absent", expires_at: "integer|absent",
    url: "string|absent",
  },
  AccountEntry: {
    platform: "string", name: "string", login: "string", url: "string|null", avatar_url: "string|null",
    connected_at: "integer", scopes_ok: "boolean",
  },
  AppStatus: {
    version: "string", port: "integer", setup_done: "boolean", connectors: "object", live: "object", panic: "boolean",
    safe_mode: "object",
  },
  Theme: { id: "string", name: "string", description: "string" },
  SessionStats: {
    live: "boolean", started_at: "integer|null", follows: "integer", subs: "integer", tips: "SessionTip[]",
    bits: "integer", messages: "integer", peak_viewers: "integer", viewers: "object",
  },
  SessionTip: { currency: "string", minor: "integer" },
  ChannelTotalsResponse: { totals: "object" },
  ChannelTotal: {
    value: "integer|null", status: "string", reason: "string|null|absent", rounded: "boolean",
    since_connected: "boolean", updated_at: "integer|null|absent",
  },
  PairCodeResponse: { code: "string", expires_at: "integer", lan: "PairLan", url: "string" },
  PairLan: { active: "boolean", restart_needed: "boolean" },
  PairRequest: { code: "string" },
  PairResponse: { token: "string" },
  // The relay's document, kept as it answered: these members are null until a page is set up.
  TipPage: {
    handle: "string|null|absent", display_name: "string|null|absent", message: "string|null|absent",
    page_url: "string|null|absent", webhooks: "any", razorpay: "any|absent", kofi: "any|absent", stripe: "any|absent",
  },
  // The page's own words; the relay checks them and may keep more.
  TipPageSettings: { handle: "string", display_name: "string", message: "string" },
  BackupInfo: { id: "string", bytes: "integer", created_at: "integer", reason: "string", version: "string|null" },
  RestoreStaged: { restart_needed: "boolean", message: "string" },

  GoLiveDestinationCreate: {
    name: "string", url: "string", key: "string", canvas: "string|absent", brand: "string|null|absent",
  },
  DestinationConfig: {
    id: "string", kind: "string", name: "string|absent", url: "string|absent", enabled: "boolean",
    canvas: "string|absent", light: "boolean|absent", enhanced: "boolean|absent", brand: "string|absent",
    quality: "object|absent",
  },
  GoLiveConfig: {
    destinations: "DestinationConfig[]", protect: "boolean", aitum_ok: "boolean", vertical_source: "string",
    cut: "object", advanced: "object", auto_quality: "boolean",
  },
  GoLiveOrderRequest: { destinations: "array", confirm_upload: "boolean|absent", confirm_last: "boolean|absent" },
  GoLiveTestRequest: { url: "string", key: "string|absent" },
  GoLiveView: {
    ingest: "string|null", obs: "ObsSetupView", live: "boolean", stats: "object", vertical_live: "boolean", main_failure: "string|null",
    main_reconnect: "string|null", destinations: "DestinationView[]", protect: "boolean", auto_quality: "boolean",
    cut: "object", advanced: "object", aitum_ok: "boolean",
  },
  DestinationView: {
    id: "string", kind: "string", canvas: "string", name: "string", enabled: "boolean", enhanced: "boolean|absent",
    health: "object|null", blocked: "string|null", direct: "string|null|absent", capped: "object|absent",
    switching_quality: "boolean",
  },
  GoLiveIngest: { server: "string", key: "string", vertical_key: "string" },
  ObsSetupView: {
    connected: "boolean", points_here: "boolean", streaming: "boolean", before: "string|null",
    aitum: "AitumOutput[]|null", vertical: "VerticalSetupView|null",
  },
  GoLivePicture: { image: "string", width: "integer", height: "integer" },
  AitumOutput: { name: "string", platform: "string|null", live: "boolean" },
  VerticalSetupView: { points_here: "boolean", streaming: "boolean", before: "string|null" },
  GoLiveQualityOptionsResponse: {
    source: "string", main: "QualityCanvasSummary", vertical: "QualityCanvasSummary|null", budget: "object",
    destinations: "object",
  },
  QualityCanvasSummary: {
    width: "integer", height: "integer", fps: "integer", kbps: "integer", codec: "string", audio_kbps: "integer",
  },
  ReachResult: { ok: "boolean", rtt_ms: "integer|absent", message: "string", srt_latency_ms: "integer|absent" },
  UploadMeasurement: { at: "integer", measured_by: "string", rows: "UploadProbeRow[]", verdict: "UploadFit" },
  UploadProbeRow: {
    id: "string", name: "string", server: "string|null", delay_ms: "integer|null", need_kbps: "integer",
    problem: "string|absent",
  },
  UploadFit: { upload_kbps: "integer", need_kbps: "integer", fits: "boolean", fit_count: "integer", message: "string" },
  GoLiveEnhancedRequest: { on: "boolean" },
  OnBody: { on: "boolean" },
  SetDestinationQualityRequest: {
    mode: "string", width: "integer|absent", height: "integer|absent", fps: "integer|absent", kbps: "integer|absent",
    codec: "string|null|absent",
  },
  GoLiveProtectionRequest: { on: "boolean" },
  GoLiveAutoQualityRequest: { on: "boolean" },
  GoLiveVerticalSourceRequest: { source: "string" },
  CutConfig: {
    layout: "string", camera: "object", game: "object", camera_share: "integer|absent", width: "integer|absent",
    height: "integer|absent", fps: "integer|absent", kbps: "integer|absent", encoder: "string|absent",
  },
  FfmpegState: { state: "string", percent: "integer|absent", reason: "string|absent" },
  GoLiveAdvanced: {
    rules: "object|absent", keep_free_pct: "integer|absent", port: "integer|absent", per: "object|absent",
    ignore_service_limits: "boolean|absent", ip_family: "string|absent", bind: "string|null|absent",
  },
  NetworkInterface: { name: "string", ip: "string" },
  GoLiveAitumRequest: { ok: "boolean" },
  Hello: { seq: "integer" },
  EngineStatus: { connectors: "object|absent", viewers: "object|absent", live: "any|absent" },
  LiveAlert: {
    id: "string", level: "string", message: "string", detail: "string|absent", cleared: "boolean",
    source: "string|absent", action: "string|absent", dismiss: "string|absent",
  },
  SilenceAlert: { id: "string" },
  FilePick: { kind: "string", filter: "string|absent" },
  FilePicked: { path: "any" },
  StudioAudioChange: { muted: "boolean|absent", volume_db: "number|absent" },
  Notice: { message: "string", key: "string|null|absent", detail: "string|null|absent", level: "string" },
  Resync: { missed: "integer" },
};

const jsonTypes = ["any", "null", "string", "boolean", "number", "integer", "object", "array"];

function typeMatches(type, value) {
  if (type === "absent") return value === undefined;
  if (value === undefined) return false;
  switch (type) {
    case "any": return true;
    case "null": return value === null;
    case "string": return typeof value === "string";
    case "boolean": return typeof value === "boolean";
    case "number": return typeof value === "number";
    case "integer": return Number.isInteger(value);
    case "object": return value !== null && typeof value === "object" && !Array.isArray(value);
    case "array": return Array.isArray(value);
    default:
      if (type.endsWith("[]")) {
        return Array.isArray(value) && value.every((v) => problemsOf(type.slice(0, -2), v).length === 0);
      }
      return problemsOf(type, value).length === 0;
  }
}

// What in `value` breaks the shape `name`, one text per problem; empty when
// it fits. Members the shape doesn't name are not problems.
export function problemsOf(name, value, where = name) {
  // An answer of one shape or another, as "ObsThemeView|null".
  if (name.includes("|")) {
    const tries = name.split("|").map((n) => (n === "null"
      ? (value === null ? [] : [`${where}: expected null`]) : problemsOf(n, value, where)));
    return tries.find((p) => p.length === 0) ?? tries[0];
  }
  if (name.endsWith("[]")) {
    if (!Array.isArray(value)) return [`${where}: expected a list`];
    return value.flatMap((v, i) => problemsOf(name.slice(0, -2), v, `${where}[${i}]`));
  }
  const shape = shapes[name];
  // An answer typed by its JSON type alone, as "object" or "array".
  if (!shape && jsonTypes.includes(name)) return typeMatches(name, value) ? [] : [`${where}: expected ${name}`];
  if (!shape) return [`${where}: no shape named ${name}`];
  if (value === null || typeof value !== "object" || Array.isArray(value)) return [`${where}: expected an object`];
  const problems = [];
  for (const [member, types] of Object.entries(shape)) {
    const options = types.split("|");
    if (!options.some((t) => typeMatches(t, value[member]))) {
      problems.push(`${where}.${member}: expected ${types}, got ${JSON.stringify(value[member])}`);
    }
  }
  return problems;
}
