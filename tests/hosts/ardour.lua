-- Drives Ardour's headless Lua interpreter (ardour7-lua) for ArdourTests.cpp: one step of a
-- session's life per run, chosen by environment variables, with what Ardour shows printed
-- on standard output, one line each:
--   VALUE <stage> <parameter name>=<value as Ardour's control holds it>
--   PRESET <label> <user|factory>
--   LOADED <label> <milliseconds>
--   DONE
--
--   TESS_FORMAT   LV2 or VST3
--   TESS_SESSION  the session folder; its state is called "session"
--   TESS_STEP     create:  a new session with a mono track and the plug-in, whose values
--                          are printed; then Mode and Depth are set to TESS_SET_MODE and
--                          TESS_SET_DEPTH (in Ardour's units for the format) and saved
--                 reopen:  the saved session reopened, the values printed
--                 presets: every preset listed, loaded and its values printed
--                 record:  a new session whose track records 2 s of the dummy audio
--                          backend's sweep through the plug-in, with Depth set to
--                          TESS_SET_DEPTH (for the export)

io.stdout:setvbuf ("line")

local format = os.getenv ("TESS_FORMAT")
local folder = os.getenv ("TESS_SESSION")
local step = os.getenv ("TESS_STEP")
local kState = "session"

local function fail (message)
	print ("FAILED " .. message)
	quit ()
end

local function pluginProcessor ()
	for route in Session:get_routes ():iter () do
		local track = route:to_track ()
		if not track:isnil () then
			local processor = track:nth_plugin (0)
			if not processor:isnil () then
				return processor
			end
		end
	end
	fail ("no plug-in in the session")
end

local function printValues (processor, stage)
	local automatable = processor:to_automatable ()
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () and control:name () ~= "hidden" then
			print (string.format ("VALUE %s %s=%.9g", stage, control:name (), control:get_value ()))
		end
	end
end

local function controlNamed (processor, name)
	local automatable = processor:to_automatable ()
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () and control:name () == name then
			return control
		end
	end
	fail ("no control " .. name)
end

local function newSession ()
	if create_session (folder, kState, 48000) == nil then
		fail ("cannot create a session in " .. folder)
	end
	local tracks = Session:new_audio_track (1, 2, nil, 1, "Tess", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local track = tracks:front ()
	local processor = ARDOUR.LuaAPI.new_plugin (Session, "Tess Modulation", ARDOUR.PluginType[format], "")
	if processor:isnil () then
		fail ("Ardour does not find the " .. format .. " plug-in")
	end
	track:add_processor_by_index (processor, 0, nil, true)
	return track, processor
end

local function save ()
	Session:save_state ("", false, false, false, false, false)
end

if step == "create" then
	local _, processor = newSession ()
	printValues (processor, "added")
	controlNamed (processor, "Mode"):set_value (tonumber (os.getenv ("TESS_SET_MODE")), PBD.GroupControlDisposition.NoGroup)
	controlNamed (processor, "Depth"):set_value (tonumber (os.getenv ("TESS_SET_DEPTH")), PBD.GroupControlDisposition.NoGroup)
	-- The engine runs for a second, so that the plug-in has the values before its state is
	-- saved, also on a busy machine.
	ARDOUR.LuaAPI.usleep (1000000)
	save ()
	close_session ()
elseif step == "reopen" then
	if load_session (folder, kState) == nil then
		fail ("cannot open the session in " .. folder)
	end
	printValues (pluginProcessor (), "reopened")
	close_session ()
elseif step == "presets" then
	local _, processor = newSession ()
	local plugin = processor:to_insert ():plugin (0)
	local labels = {}
	for preset in plugin:get_info ():get_presets (false):iter () do
		print (string.format ("PRESET %s %s", preset.label, preset.user and "user" or "factory"))
		labels[#labels + 1] = preset.label
	end
	for _, label in ipairs (labels) do
		-- A load that never returns leaves the label as the last line.
		print ("LOADING " .. label)
		local started = ARDOUR.LuaAPI.monotonic_time ()
		if not plugin:load_preset (plugin:preset_by_label (label)) then
			fail ("loading " .. label)
		end
		print (string.format ("LOADED %s %d", label, (ARDOUR.LuaAPI.monotonic_time () - started) // 1000))
		printValues (processor, label)
	end
	close_session ()
elseif step == "record" then
	-- The dummy backend plays a sweep into every input, so no sound card is needed.
	AudioEngine:set_backend ("None (Dummy)", "", "")
	AudioEngine:set_device_name ("Sine Sweep Swell")
	local track, processor = newSession ()
	controlNamed (processor, "Depth"):set_value (tonumber (os.getenv ("TESS_SET_DEPTH")), PBD.GroupControlDisposition.NoGroup)
	track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
	Session:maybe_enable_record (false)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (2000000)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
	track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
	save ()
	close_session ()
else
	fail ("unknown step " .. tostring (step))
end

print ("DONE")
quit ()
